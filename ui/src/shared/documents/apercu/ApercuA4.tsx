// Aperçu A4 d'une demande de document : dialogue modal qui montre la page courante au zoom
// choisi, change d'orientation, imprime, enregistre, partage ou ouvre le PDF dans une
// application externe par les rappels de l'appelant. Ouvrir, changer d'orientation ou de
// titre ramène à la page 1 et au mode « Largeur ».
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { FeuilleA4 } from '@/shared/documents/apercu/FeuilleA4';
import { indicateurPage, nombrePagesApercu, pageBornee, rangeesDeLaPage } from '@/shared/documents/apercu/pagination-apercu';
import { useZoomApercu } from '@/shared/documents/apercu/useZoomApercu';
import { dimensionsPage, texteZoom } from '@/shared/documents/apercu/zoom-apercu';
import type { DemandeDocumentA4, Orientation, SorteDocumentModule } from '@/shared/documents/demande-document';
import { dateDocumentDuJour } from '@/shared/documents/document-module';
import { decoupageDocument } from '@/shared/documents/pagination-document';
import {
  messageErreurExport,
  messageErreurImpression,
  statutEnregistrement,
  statutImpression,
  statutPartagePret,
  STATUT_PARTAGE_IMPOSSIBLE,
  STATUT_PREPARATION_PARTAGE,
} from '@/shared/documents/messages-documents';
import { messageErreur } from '@/shared/message-erreur';
import { useDerniere } from '@/shared/react/useDerniere';
import type { Resultat } from '@/shared/resultat';
import '@/shared/documents/apercu/apercu.css';

export interface ProprietesApercuA4 {
  demande: DemandeDocumentA4;
  sorte: SorteDocumentModule;
  // Nom du PDF de partage, « <module>-<orientation>.pdf ».
  nomFichierPartage: string;
  // Message de l'appelant (bandeau du module), montré quand l'aperçu n'a pas le sien.
  statut?: string | undefined;
  surOrientation(orientation: Orientation): void;
  // Chaque action rapporte son issue par `statut` ; l'aperçu montre son état pendant qu'elle dure.
  surImprimer(): Promise<void> | void;
  surEnregistrer(): Promise<void> | void;
  surOuvrirExterne(): Promise<void> | void;
  // Document d'une seule fiche : le récapitulatif WhatsApp.
  partagerWhatsApp?: (() => void) | undefined;
  // Sinon : le PDF enregistré sous `nomFichierPartage` ; rend son chemin (vide s'il n'y en a pas).
  partagerPdf?: ((nomFichier: string) => Promise<Resultat<{ chemin: string }>>) | undefined;
  surFermer(): void;
  // Horloge de la date du jour, quand la demande n'a pas de date.
  maintenant?: (() => Date) | undefined;
}

const NOMS: Readonly<Record<Orientation, string>> = { portrait: 'Portrait', landscape: 'Paysage' };

export function ApercuA4(p: ProprietesApercuA4) {
  const { demande, sorte } = p;
  const o = demande.orientation;
  const idTitre = useId();
  const dialogue = useRef<HTMLDivElement>(null);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const monte = useRef(true);
  const derniere = useDerniere(p);

  const decoupage = useMemo(() => decoupageDocument(demande), [demande]);
  const nombrePages = nombrePagesApercu(decoupage);
  const [pageDemandee, setPage] = useState(1);
  const page = pageBornee(pageDemandee, nombrePages);
  const { debut, fin } = rangeesDeLaPage(decoupage, page);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statutPropre, setStatutPropre] = useState<string | null>(null);
  const [occupe, setOccupe] = useState(false);

  // Hauteur réelle de la page (la hauteur A4 n'est qu'un minimum) pour l'ajustement « Page ».
  const nominale = dimensionsPage(o);
  const [hauteurReelle, setHauteurReelle] = useState(nominale.hauteur);
  const dims = { largeur: nominale.largeur, hauteur: Math.max(nominale.hauteur, hauteurReelle) };
  const zoom = useZoomApercu(scene, dims);

  // Ouverture, orientation ou titre changés : page 1 et « Largeur ».
  const cleVue = `${o}\u0000${demande.titre}`;
  const [vue, setVue] = useState(cleVue);
  if (vue !== cleVue) {
    setVue(cleVue);
    setPage(1);
    zoom.setMode('largeur');
  }

  useLayoutEffect(() => {
    const h = feuille.current?.offsetHeight ?? 0;
    setHauteurReelle(h > 0 ? h : nominale.hauteur);
  });

  useEffect(() => {
    monte.current = true;
    dialogue.current?.focus();
    const touche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        derniere.current.surFermer();
      }
    };
    document.addEventListener('keydown', touche);
    return () => {
      monte.current = false;
      document.removeEventListener('keydown', touche);
    };
  }, [derniere]);

  useEffect(() => {
    // Le plein écran change la zone visible sans redimensionner la fenêtre.
    zoom.relire();
  }, [pleinEcran]); // seule la bascule compte

  async function executer(enCours: string, action: () => Promise<void> | void, erreur: (m: string) => string) {
    setStatutPropre(enCours);
    setOccupe(true);
    try {
      await action();
      if (monte.current) setStatutPropre(null);
    } catch (e) {
      if (monte.current) setStatutPropre(erreur(messageErreur(e)));
    } finally {
      if (monte.current) setOccupe(false);
    }
  }

  async function partager() {
    if (p.partagerWhatsApp) {
      p.partagerWhatsApp();
      return;
    }
    const partagerPdf = p.partagerPdf;
    if (!partagerPdf) return;
    setStatutPropre(STATUT_PREPARATION_PARTAGE);
    setOccupe(true);
    try {
      const r = await partagerPdf(p.nomFichierPartage);
      if (monte.current) setStatutPropre(r.ok ? statutPartagePret(r.valeur.chemin, p.nomFichierPartage) : r.message);
    } catch {
      if (monte.current) setStatutPropre(STATUT_PARTAGE_IMPOSSIBLE);
    } finally {
      if (monte.current) setOccupe(false);
    }
  }

  const statutAffiche = statutPropre ?? p.statut ?? '';
  const date = demande.dateDocument.trim() !== '' ? demande.dateDocument : dateDocumentDuJour((p.maintenant ?? (() => new Date()))());
  const f = zoom.facteur;
  const partageOffert = p.partagerWhatsApp !== undefined || p.partagerPdf !== undefined;

  return (
    <div className="apercu-a4__voile">
      <div
        ref={dialogue}
        className={`apercu-a4${pleinEcran ? ' apercu-a4--plein-ecran' : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitre}
        tabIndex={-1}
        data-testid="apercu-a4"
      >
        <div className="apercu-a4__barre">
          <button type="button" className="bouton bouton--secondaire bouton--petit apercu-a4__retour" data-testid="doc-btn-retour" onClick={p.surFermer}>
            Retour
          </button>
          <h2 className="apercu-a4__titre" id={idTitre}>
            {`Aperçu A4 — ${demande.titre}`}
          </h2>
          <div className="apercu-a4__groupe" role="group" aria-label="Orientation">
            {(['portrait', 'landscape'] as const).map((v) => (
              <button
                key={v}
                type="button"
                className={`bouton bouton--petit ${o === v ? 'bouton--primaire' : 'bouton--secondaire'}`}
                aria-pressed={o === v}
                data-testid={`orientation-apercu-${v}`}
                onClick={() => {
                  if (o !== v) p.surOrientation(v);
                }}
              >
                {NOMS[v]}
              </button>
            ))}
          </div>
          <div className="apercu-a4__groupe" role="group" aria-label="Zoom">
            <button type="button" className="bouton bouton--secondaire bouton--petit" data-testid="doc-zoom-moins" title="Zoom arrière" onClick={zoom.moins}>
              −
            </button>
            <span className="apercu-a4__pct" data-testid="doc-zoom-pct" aria-live="polite">
              {texteZoom(f)}
            </span>
            <button type="button" className="bouton bouton--secondaire bouton--petit" data-testid="doc-zoom-plus" title="Zoom avant" onClick={zoom.plus}>
              +
            </button>
            <button
              type="button"
              className={`bouton bouton--petit ${zoom.mode === 'largeur' ? 'bouton--primaire' : 'bouton--secondaire'}`}
              aria-pressed={zoom.mode === 'largeur'}
              data-testid="doc-zoom-fit"
              onClick={() => zoom.setMode('largeur')}
            >
              Largeur
            </button>
            <button
              type="button"
              className={`bouton bouton--petit ${zoom.mode === 'page' ? 'bouton--primaire' : 'bouton--secondaire'}`}
              aria-pressed={zoom.mode === 'page'}
              data-testid="doc-zoom-page"
              onClick={() => zoom.setMode('page')}
            >
              Page
            </button>
            <button
              type="button"
              className="bouton bouton--secondaire bouton--petit"
              aria-pressed={pleinEcran}
              data-testid="doc-plein-ecran"
              onClick={() => setPleinEcran((v) => !v)}
            >
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div className="apercu-a4__groupe" role="group" aria-label="Pages">
            <button type="button" className="bouton bouton--secondaire bouton--petit" data-testid="doc-page-prec" disabled={page <= 1} onClick={() => setPage(page - 1)}>
              Préc.
            </button>
            <span className="apercu-a4__page" data-testid="doc-page-ind">
              {indicateurPage(page, nombrePages)}
            </span>
            <button type="button" className="bouton bouton--secondaire bouton--petit" data-testid="doc-page-suiv" disabled={page >= nombrePages} onClick={() => setPage(page + 1)}>
              Suiv.
            </button>
          </div>
          <button type="button" className="bouton bouton--secondaire bouton--petit apercu-a4__fermer" data-testid="fermer-apercu" onClick={p.surFermer}>
            Fermer
          </button>
        </div>

        <div ref={scene} className="apercu-a4__scene">
          <div className="apercu-a4__cadre" style={{ width: dims.largeur * f, height: dims.hauteur * f }}>
            <div ref={feuille} className="apercu-a4__echelle" style={{ transform: `scale(${f})` }}>
              <FeuilleA4 demande={demande} sorte={sorte} page={page} nombrePages={nombrePages} debut={debut} fin={fin} date={date} />
            </div>
          </div>
        </div>

        <p className="apercu-a4__statut" role="status" data-testid="apercu-statut">
          {statutAffiche}
        </p>

        <div className="apercu-a4__actions">
          <button
            type="button"
            className="bouton bouton--secondaire"
            data-testid="apercu-imprimer"
            disabled={occupe}
            onClick={() => void executer(statutImpression(o), p.surImprimer, messageErreurImpression)}
          >
            Imprimer
          </button>
          <button
            type="button"
            className="bouton bouton--primaire"
            data-testid="apercu-telecharger-pdf"
            disabled={occupe}
            onClick={() => void executer(statutEnregistrement(o), p.surEnregistrer, messageErreurExport)}
          >
            Enregistrer PDF
          </button>
          {partageOffert && (
            <button type="button" className="bouton bouton--secondaire" data-testid="apercu-partager" disabled={occupe} onClick={() => void partager()}>
              Partager
            </button>
          )}
          <button
            type="button"
            className="bouton bouton--secondaire"
            data-testid="apercu-ouvrir-externe"
            title="Ouvrir dans une application PDF externe (facultatif)"
            disabled={occupe}
            onClick={() => void executer(statutEnregistrement(o), p.surOuvrirExterne, messageErreurExport)}
          >
            Externe
          </button>
        </div>
      </div>
    </div>
  );
}
