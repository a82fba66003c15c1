// Boîte de la sauvegarde chiffrée : demande la phrase secrète, puis confie au cœur le
// chiffrement et l'écriture du fichier (export) ou le déchiffrement et le remplacement des
// tables (restauration). La dérivation de la clé dure environ une seconde : pendant ce temps le
// formulaire est occupé (aria-busy), le bouton désactivé et l'état « en cours » affiché.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { Structure } from '@/shared/comptes/compte';
import type { ResultatRestauration } from '@/shared/donnees/sauvegarde';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import {
  MESSAGE_PHRASE_COURTE,
  MESSAGE_RESTAURATION_ECHOUEE,
  MESSAGE_SAUVEGARDE_ECHOUEE,
  phraseAcceptable,
} from '@/features/parametres/domain/phrase-sauvegarde';

export type DemandeSauvegarde = { mode: 'export' } | { mode: 'import'; fichierTexte: string };

export interface ProprietesDialogueSauvegarde {
  demande: DemandeSauvegarde;
  source: Pick<SourceDonnees, 'exporterSauvegarde' | 'restaurerSauvegarde' | 'compteursAccueil'>;
  // Structure en usage, modifications non enregistrées comprises.
  structure: Structure;
  surAnnuler(): void;
  // Fichier écrit, ou chiffré mais pas écrit (cause « ecriture ») : la boîte se ferme sur le
  // message. Tout autre échec la garde ouverte avec son texte.
  surExporte(resultat: ResultatEnregistrement): void;
  surRestaure(resultat: ResultatRestauration): void;
}

export const NOM_DIALOGUE_SAUVEGARDE = 'Sauvegarde chiffrée AES-256-GCM';

export function DialogueSauvegarde(p: ProprietesDialogueSauvegarde) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const champ = useRef<HTMLInputElement>(null);
  const monte = useRef(true);
  const exporter = p.demande.mode === 'export';
  // Restauration : ce que la base tient aujourd'hui et que le fichier remplacera.
  const [fichesActuelles, setFichesActuelles] = useState<number | null>(null);

  useEffect(() => {
    if (exporter) return;
    void p.source.compteursAccueil().then((r) => {
      if (monte.current && r.ok) setFichesActuelles(r.valeur.total ?? 0);
    });
    // Lu une fois, à l'ouverture de la boîte.
  }, []);

  useEffect(() => {
    champ.current?.focus();
    return () => {
      monte.current = false;
    };
  }, []);

  async function confirmer(e: FormEvent) {
    e.preventDefault();
    if (enCours) return;
    if (!phraseAcceptable(phrase)) {
      setErreur(MESSAGE_PHRASE_COURTE);
      return;
    }
    setErreur('');
    setEnCours(true);
    if (p.demande.mode === 'export') {
      const r = await p.source.exporterSauvegarde(phrase, p.structure);
      const chiffree = r.ok || r.cause === 'ecriture';
      // Une sauvegarde chiffrée s'annonce même si la boîte a été fermée entre-temps (retour).
      if (chiffree) p.surExporte(r);
      if (!monte.current) return;
      setEnCours(false);
      if (!chiffree) setErreur(r.message.trim() || MESSAGE_SAUVEGARDE_ECHOUEE);
    } else {
      const r = await p.source.restaurerSauvegarde(phrase, p.demande.fichierTexte);
      if (r.ok) p.surRestaure(r.valeur);
      if (!monte.current) return;
      setEnCours(false);
      if (!r.ok) setErreur(MESSAGE_RESTAURATION_ECHOUEE);
    }
  }

  return (
    <div className="voile-dialogue">
      <form
        className="dialogue dialogue-sauvegarde"
        role="dialog"
        aria-modal="true"
        aria-label={NOM_DIALOGUE_SAUVEGARDE}
        aria-busy={enCours}
        data-testid="modal-sauvegarde"
        noValidate
        onSubmit={confirmer}
        onKeyDown={(e) => {
          if (e.key === 'Escape' && !enCours) p.surAnnuler();
        }}
      >
        <h2>{exporter ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée'}</h2>
        <p>Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.</p>
        {!exporter && (
          <p className="dialogue-sauvegarde__avertissement" role="note" data-testid="avertissement-restauration">
            Les fiches des modules seront remplacées par celles de la sauvegarde, sans fusion : les fiches créées ou modifiées depuis
            disparaissent.
            {fichesActuelles !== null && ` La base compte aujourd’hui ${fichesActuelles} fiche${fichesActuelles > 1 ? 's' : ''}.`}
          </p>
        )}
        <div className="champ">
          <label htmlFor="input-phrase-sauvegarde">Phrase secrète *</label>
          <input
            ref={champ}
            id="input-phrase-sauvegarde"
            data-testid="input-phrase-sauvegarde"
            type="password"
            placeholder="6 caractères minimum"
            autoComplete={exporter ? 'new-password' : 'current-password'}
            value={phrase}
            disabled={enCours}
            aria-invalid={erreur !== ''}
            aria-describedby={erreur ? 'erreur-sauvegarde' : undefined}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
        </div>
        {erreur && (
          <p className="message-erreur" id="erreur-sauvegarde" role="alert" data-testid="erreur-sauvegarde">
            {erreur}
          </p>
        )}
        {enCours && (
          <p className="dialogue-sauvegarde__travail" role="status" data-testid="sauvegarde-en-cours">
            <span className="dialogue-sauvegarde__roue" aria-hidden="true" />
            {exporter ? 'Chiffrement en cours (dérivation de la clé)…' : 'Déchiffrement en cours (dérivation de la clé)…'}
          </p>
        )}
        <div className="dialogue__actions">
          <button type="button" className="bouton bouton--secondaire" disabled={enCours} onClick={p.surAnnuler}>
            Annuler
          </button>
          <button type="submit" className="bouton bouton--primaire" data-testid="confirmer-sauvegarde" id="confirmer-sauvegarde" disabled={enCours}>
            {exporter ? 'Chiffrer et enregistrer' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </div>
  );
}
