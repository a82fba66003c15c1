// Section « Copies de sécurité automatiques » des paramètres : dossier et phrase (tapée deux
// fois, jamais gardée ici ni par le cœur), copie immédiate, progression de la copie en cours
// et bilan de la dernière.
import { useState, type FormEvent } from 'react';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { ligneDerniereCopie, texteProgression } from '@/features/copies/domain/ligne-copie';
import { erreurSaisieCopies } from '@/features/copies/domain/saisie-copies';
import { useEtatCopies } from '@/features/copies/hooks/useEtatCopies';
import { RestaurationInstallation } from '@/features/copies/components/RestaurationInstallation';
import '@/features/copies/components/copies.css';

export const MESSAGE_COPIES_REGLEES = 'Copies automatiques réglées : une première copie est en cours.';
export const MESSAGE_COPIE_DEMANDEE = 'Copie de sécurité demandée.';

export function SectionCopies({ source }: { source: SourceDonnees }) {
  const { etat, erreur: erreurEtat, definirEtat } = useEtatCopies(source);
  const [dossier, setDossier] = useState<string | null>(null);
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [message, setMessage] = useState('');
  const [erreur, setErreur] = useState('');
  const [envoi, setEnvoi] = useState(false);
  const [restauration, setRestauration] = useState(false);

  const dossierAffiche = dossier ?? (etat ? etat.dossier || etat.dossierParDefaut : '');

  async function regler(e: FormEvent) {
    e.preventDefault();
    setMessage('');
    const refus = erreurSaisieCopies(dossierAffiche, phrase, confirmation);
    if (refus) {
      setErreur(refus);
      return;
    }
    setEnvoi(true);
    const r = await source.reglerCopies(dossierAffiche.trim(), phrase);
    setEnvoi(false);
    if (!r.ok) {
      setErreur(r.message);
      return;
    }
    // La phrase ne reste pas dans la page.
    setPhrase('');
    setConfirmation('');
    setErreur('');
    setMessage(MESSAGE_COPIES_REGLEES);
    definirEtat({ ...r.valeur, enCours: true });
  }

  async function copier() {
    setMessage('');
    const r = await source.copierMaintenant();
    if (!r.ok) {
      setErreur(r.message);
      return;
    }
    setErreur('');
    setMessage(MESSAGE_COPIE_DEMANDEE);
    definirEtat({ ...r.valeur, enCours: true });
  }

  return (
    <section className="section-parametres" id="param-copies" aria-labelledby="titre-param-copies" data-testid="section-copies">
      <h2 id="titre-param-copies">Copies de sécurité automatiques</h2>
      <p className="copies-etat">
        Toute l&apos;installation (comptes, journal, fiches, paramètres) est copiée, chiffrée AES-256-GCM et vérifiée au
        démarrage si la dernière copie a plus d&apos;un jour, toutes les 24 h et à la fermeture après des changements. Gardées :
        7 quotidiennes, 4 hebdomadaires, 12 mensuelles.
      </p>
      {etat && (
        <p className="copies-etat" data-testid="etat-copies">
          {ligneDerniereCopie(etat).texte}
        </p>
      )}
      {etat?.enCours && (
        <div className="copies-progression" data-testid="progression-copie" role="status">
          <span>{texteProgression(etat)}</span>
          <progress max={1} value={etat.progression} aria-label="Progression de la copie" />
        </div>
      )}
      <form className="grille-parametres" onSubmit={(e) => void regler(e)}>
        <div className="champ">
          <label htmlFor="input-dossier-copies">Dossier des copies (autre disque ou clé USB)</label>
          <input
            id="input-dossier-copies"
            data-testid="input-dossier-copies"
            value={dossierAffiche}
            onChange={(e) => setDossier(e.target.value)}
            autoComplete="off"
            spellCheck={false}
          />
        </div>
        <div className="champ">
          <label htmlFor="input-phrase-copies">Phrase des copies *</label>
          <input
            id="input-phrase-copies"
            data-testid="input-phrase-copies"
            type="password"
            placeholder="6 caractères minimum"
            value={phrase}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
            autoComplete="new-password"
          />
        </div>
        <div className="champ">
          <label htmlFor="input-phrase-copies-2">Phrase des copies (confirmation) *</label>
          <input
            id="input-phrase-copies-2"
            data-testid="input-phrase-copies-2"
            type="password"
            value={confirmation}
            onChange={(e) => {
              setConfirmation(e.target.value);
              setErreur('');
            }}
            autoComplete="new-password"
          />
        </div>
        <div className="actions-parametres">
          <button type="submit" className="bouton bouton--primaire" data-testid="btn-regler-copies" disabled={envoi}>
            Enregistrer et faire une copie
          </button>
          <button
            type="button"
            className="bouton bouton--secondaire"
            data-testid="btn-copier-maintenant"
            disabled={!etat?.regle || etat.enCours}
            onClick={() => void copier()}
          >
            Faire une copie maintenant
          </button>
        </div>
      </form>
      {(erreur || erreurEtat) && (
        <p className="message-erreur" role="alert" data-testid="erreur-copies">
          {erreur || erreurEtat}
        </p>
      )}
      {message && (
        <p className="message-succes" role="status" data-testid="message-copies">
          {message}
        </p>
      )}
      <h3 className="copies-sous-titre">Restaurer une installation</h3>
      {restauration ? (
        <RestaurationInstallation source={source} surAnnuler={() => setRestauration(false)} />
      ) : (
        <div className="actions-parametres">
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-ouvrir-restauration" onClick={() => setRestauration(true)}>
            Restaurer une installation depuis une copie
          </button>
        </div>
      )}
    </section>
  );
}
