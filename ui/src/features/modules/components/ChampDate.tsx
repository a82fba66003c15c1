// Champ date « JJ/MM/AAAA » du formulaire : masque à chaque frappe, vérification pendant la
// frappe et à la sortie, sélection du jour, du mois ou de l'année au double clic (ou double
// toucher), calendrier (mois, année, ±10 ans, semaine commençant le lundi) et sélecteur du
// système. Le message montré est celui du champ, sinon celui que l'enregistrement lui a attaché.
import { useEffect, useId, useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import type { ChampModule } from '@/shared/modules/types';
import {
  ANNEES_CALENDRIER,
  JOURS_SEMAINE,
  MOIS_CALENDRIER,
  avancerDecennie,
  dateChoisie,
  grilleMois,
  jourMisEnEvidence,
  moisAOuverture,
  reculerDecennie,
  valeurSelecteurSysteme,
  PREMIERE_ANNEE_CALENDRIER,
  DERNIERE_ANNEE_CALENDRIER,
  type MoisCalendrier,
} from '@/features/modules/domain/calendrier';
import {
  PLACEHOLDER_DATE,
  dateDuJour,
  estDoubleToucher,
  isoVersAffichage,
  masquerDate,
  partieDateAuCurseur,
  verifierDateEnCours,
  verifierDateSortie,
} from '@/features/modules/domain/dates';
import { presenterChampDate } from '@/features/modules/domain/presentation-champ';
import { libelleEtoileLiee } from '@/features/modules/domain/libelle-obligatoire';
import { Icone } from '@/shared/icone/Icone';
import { EVENEMENT_RETOUR_CALENDRIER } from '@/shared/navigation/evenements-retour';


export interface ProprietesChampDate {
  champ: ChampModule;
  devise: string;
  valeur: string;
  // Message attaché au champ par le dernier enregistrement refusé.
  erreurEnregistrement?: string | undefined;
  surChangement(valeur: string): void;
  maintenant: () => Date;
}

function bornerAnnee(annee: number): number {
  return Math.min(DERNIERE_ANNEE_CALENDRIER, Math.max(PREMIERE_ANNEE_CALENDRIER, annee));
}

export function ChampDate({ champ, devise, valeur, erreurEnregistrement, surChangement, maintenant }: ProprietesChampDate) {
  const presentation = presenterChampDate(champ, devise);
  const cle = champ.cle;
  const idSaisie = useId();
  const [message, setMessage] = useState<string | null>(null);
  const [ouvert, setOuvert] = useState(false);
  const [montre, setMontre] = useState<MoisCalendrier>({ annee: 2026, mois: 1 });
  const racine = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const selecteurSysteme = useRef<HTMLInputElement>(null);
  const dernierToucher = useRef<number | null>(null);

  const messageMontre = message ?? erreurEnregistrement ?? null;

  function ecrire(texte: string) {
    surChangement(texte);
    setMessage(verifierDateEnCours(texte, champ.obligatoire));
  }

  function ouvrir() {
    const m = moisAOuverture(valeur, maintenant());
    setMontre({ annee: bornerAnnee(m.annee), mois: m.mois });
    setOuvert(true);
  }

  function choisir(texte: string) {
    ecrire(texte);
    setOuvert(false);
  }

  // Fermetures du panneau : Échap (qui ne va pas plus loin), pression hors du champ, retour de la coquille.
  useEffect(() => {
    if (!ouvert) return;
    const surTouche = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      setOuvert(false);
    };
    const surPression = (e: globalThis.PointerEvent) => {
      if (racine.current && e.target instanceof Node && !racine.current.contains(e.target)) setOuvert(false);
    };
    const surRetour = () => setOuvert(false);
    window.addEventListener('keydown', surTouche, true);
    document.addEventListener('pointerdown', surPression, true);
    window.addEventListener(EVENEMENT_RETOUR_CALENDRIER, surRetour);
    return () => {
      window.removeEventListener('keydown', surTouche, true);
      document.removeEventListener('pointerdown', surPression, true);
      window.removeEventListener(EVENEMENT_RETOUR_CALENDRIER, surRetour);
    };
  }, [ouvert]);

  function selectionnerPartie() {
    const el = saisie.current;
    if (!el) return;
    const [debut, fin] = partieDateAuCurseur(el.selectionStart ?? 0);
    el.setSelectionRange(debut, Math.min(fin, el.value.length));
  }

  function surBoutonSouris(e: MouseEvent<HTMLInputElement>) {
    // Le second clic d'un double clic garde le curseur où le premier l'a mis.
    if (e.detail >= 2) e.preventDefault();
  }

  function surToucherFin(e: PointerEvent<HTMLInputElement>) {
    if (e.pointerType !== 'touch') return;
    const t = e.timeStamp;
    if (estDoubleToucher(dernierToucher.current, t)) {
      dernierToucher.current = null;
      // Après que le navigateur a posé le curseur du toucher.
      window.setTimeout(selectionnerPartie, 0);
    } else {
      dernierToucher.current = t;
    }
  }

  function ouvrirSysteme() {
    const el = selecteurSysteme.current;
    if (!el) return;
    el.value = valeurSelecteurSysteme(valeur);
    try {
      if (typeof el.showPicker === 'function') el.showPicker();
      else el.click();
    } catch {
      el.focus();
      el.click();
    }
  }

  const grille = grilleMois(montre);
  const jourEvidence = jourMisEnEvidence(valeur, montre);
  const cases: (number | null)[] = [
    ...Array.from({ length: grille.casesVides }, () => null),
    ...Array.from({ length: grille.nombreJours }, (_, i) => i + 1),
  ];
  const idMessage = `${idSaisie}-message`;

  return (
    <div className="champ-date" ref={racine}>
      <label className="champ-module__libelle" htmlFor={idSaisie} title={presentation.infobulle}>
        {libelleEtoileLiee(presentation.libelleSaisie)}
      </label>
      <div className="champ-date__ligne">
        <input
          ref={saisie}
          id={idSaisie}
          className="champ-module__saisie champ-date__saisie"
          data-testid={`champ-${cle}`}
          type="text"
          inputMode="numeric"
          maxLength={10}
          placeholder={PLACEHOLDER_DATE}
          autoComplete="off"
          value={valeur}
          aria-invalid={messageMontre !== null}
          aria-describedby={messageMontre !== null ? idMessage : undefined}
          onChange={(e) => ecrire(masquerDate(e.target.value))}
          onBlur={(e) => setMessage(verifierDateSortie(e.target.value, champ.obligatoire))}
          onMouseDown={surBoutonSouris}
          onDoubleClick={selectionnerPartie}
          onPointerUp={surToucherFin}
        />
        <button
          type="button"
          className="champ-date__bouton-calendrier"
          data-testid={`calendrier-${cle}`}
          aria-label={`Ouvrir le calendrier pour ${champ.libelle}`}
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-expanded={ouvert}
          onClick={() => (ouvert ? setOuvert(false) : ouvrir())}
        >
          <Icone nom="calendrier" taille={18} />
        </button>
        <input
          ref={selecteurSysteme}
          className="champ-date__systeme"
          data-testid={`datepicker-${cle}`}
          type="date"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => {
            if (e.target.value === '') return;
            choisir(isoVersAffichage(e.target.value));
          }}
        />
        {ouvert && (
          <div
            className="korvan-cal-popover"
            role="dialog"
            data-testid={`calendrier-popover-${cle}`}
            aria-label={`Calendrier ${champ.libelle}`}
          >
            <div className="korvan-cal__haut">
              <button
                type="button"
                data-testid={`cal-decennie-moins-${cle}`}
                title="Reculer de 10 ans"
                onClick={() => setMontre((m) => ({ ...m, annee: reculerDecennie(m.annee) }))}
              >
                -10a
              </button>
              <select
                data-testid={`cal-mois-${cle}`}
                aria-label="Mois"
                value={montre.mois}
                onChange={(e) => setMontre((m) => ({ ...m, mois: Number(e.target.value) }))}
              >
                {MOIS_CALENDRIER.map((nom, i) => (
                  <option key={nom} value={i + 1}>
                    {nom}
                  </option>
                ))}
              </select>
              <select
                data-testid={`cal-annee-${cle}`}
                aria-label="Année"
                value={montre.annee}
                onChange={(e) => setMontre((m) => ({ ...m, annee: Number(e.target.value) }))}
              >
                {ANNEES_CALENDRIER.map((a) => (
                  <option key={a} value={a}>
                    {a}
                  </option>
                ))}
              </select>
              <button
                type="button"
                data-testid={`cal-decennie-plus-${cle}`}
                title="Avancer de 10 ans"
                onClick={() => setMontre((m) => ({ ...m, annee: avancerDecennie(m.annee) }))}
              >
                +10a
              </button>
            </div>
            <div className="korvan-cal__grille" role="grid">
              {JOURS_SEMAINE.map((j) => (
                <span key={j} className="korvan-cal__jour-semaine" role="columnheader">
                  {j}
                </span>
              ))}
              {cases.map((jour, i) =>
                jour === null ? (
                  <span key={`vide-${i}`} className="korvan-cal__vide" />
                ) : (
                  <button
                    key={jour}
                    type="button"
                    className={jour === jourEvidence ? 'korvan-cal__jour korvan-cal__jour--choisi' : 'korvan-cal__jour'}
                    aria-pressed={jour === jourEvidence}
                    onClick={() => choisir(dateChoisie(montre, jour))}
                  >
                    {jour}
                  </button>
                ),
              )}
            </div>
            <div className="korvan-cal__bas">
              <button
                type="button"
                onClick={() => {
                  surChangement(dateDuJour(maintenant()));
                  setMessage(null);
                  setOuvert(false);
                }}
              >
                Aujourd'hui
              </button>
              <button type="button" title="Sélecteur système" onClick={ouvrirSysteme}>
                Système
              </button>
              <button type="button" onClick={() => setOuvert(false)}>
                Fermer
              </button>
            </div>
          </div>
        )}
      </div>
      {messageMontre !== null && (
        <p className="champ-module__erreur" id={idMessage} data-testid={`erreur-date-${cle}`} role="alert">
          {messageMontre}
        </p>
      )}
    </div>
  );
}
