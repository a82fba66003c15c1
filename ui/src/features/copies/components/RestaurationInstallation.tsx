// Restauration d'une installation entière depuis une copie de sécurité : le fichier (une des
// copies trouvées, ou un chemin saisi) et sa phrase ; la copie est vérifiée par le cœur, ce
// qu'elle contient est dit ; sur confirmation le cœur la pose en attente et redémarre dessus.
// La page attend le nouveau processus (identifiant d'instance changé) puis se recharge.
import { useEffect, useId, useState, type FormEvent } from 'react';
import type { ApercuInstallation, CopieTrouvee } from '@/shared/donnees/copies';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import {
  erreurSaisieRestauration,
  lignesApercu,
  TEXTE_REDEMARRAGE,
  TEXTE_REMPLACEMENT,
} from '@/features/copies/domain/apercu-restauration';
import { texteInstantCopie } from '@/features/copies/domain/ligne-copie';
import '@/features/copies/components/copies.css';

const PERIODE_ATTENTE_MS = 300;

interface Proprietes {
  source: SourceDonnees;
  surAnnuler?: () => void;
  // Rechargement de la page sur le programme redémarré (essais : injecté).
  recharger?: () => void;
}

export function RestaurationInstallation({ source, surAnnuler, recharger = () => window.location.reload() }: Proprietes) {
  const [copies, setCopies] = useState<CopieTrouvee[]>([]);
  const [chemin, setChemin] = useState('');
  const [phrase, setPhrase] = useState('');
  const [apercu, setApercu] = useState<ApercuInstallation | null>(null);
  const [erreur, setErreur] = useState('');
  const [envoi, setEnvoi] = useState(false);
  // Identifiant du processus d'avant la restauration : la page attend un autre processus.
  const [redemarrage, setRedemarrage] = useState<string | null>(null);
  const id = useId();

  useEffect(() => {
    let vivant = true;
    void source.copiesARestaurer().then((r) => {
      if (vivant && r.ok) setCopies(r.valeur.copies);
    });
    return () => {
      vivant = false;
    };
  }, [source]);

  // Après la restauration : attendre un autre processus du cœur, puis recharger la page.
  useEffect(() => {
    if (redemarrage === null) return undefined;
    let fini = false;
    let minuteur = 0;
    const sonder = async () => {
      if (fini) return;
      const r = await source.instanceProgramme();
      if (fini) return;
      if (r.ok && r.valeur !== redemarrage) {
        fini = true;
        recharger();
        return;
      }
      minuteur = window.setTimeout(() => void sonder(), PERIODE_ATTENTE_MS);
    };
    minuteur = window.setTimeout(() => void sonder(), PERIODE_ATTENTE_MS);
    return () => {
      fini = true;
      window.clearTimeout(minuteur);
    };
  }, [redemarrage, source, recharger]);

  async function examiner(e: FormEvent) {
    e.preventDefault();
    if (envoi) return;
    const refus = erreurSaisieRestauration(chemin, phrase);
    if (refus) {
      setErreur(refus);
      return;
    }
    setErreur('');
    setEnvoi(true);
    const r = await source.examinerCopieInstallation(chemin.trim(), phrase);
    setEnvoi(false);
    if (!r.ok) {
      setErreur(r.message);
      return;
    }
    setApercu(r.valeur);
  }

  async function restaurer() {
    if (envoi) return;
    setEnvoi(true);
    const avant = await source.instanceProgramme();
    const r = await source.restaurerInstallation(chemin.trim(), phrase);
    setEnvoi(false);
    if (!r.ok) {
      setErreur(r.message);
      setApercu(null);
      return;
    }
    setPhrase('');
    setRedemarrage(avant.ok ? avant.valeur : '');
  }

  if (redemarrage !== null) {
    return (
      <div className="restauration" data-testid="restauration-installation">
        <p className="restauration__message" role="status" data-testid="message-restauration">
          {TEXTE_REDEMARRAGE}
        </p>
      </div>
    );
  }

  if (apercu) {
    return (
      <div className="restauration" data-testid="restauration-installation">
        <h3 className="restauration__titre">Contenu de la copie « {apercu.fichier} »</h3>
        <ul className="restauration__apercu" data-testid="apercu-restauration">
          {lignesApercu(apercu).map((l) => (
            <li key={l}>{l}</li>
          ))}
        </ul>
        <p className="restauration__avertissement">{TEXTE_REMPLACEMENT}</p>
        {erreur && (
          <p className="message-erreur" role="alert" data-testid="erreur-restauration">
            {erreur}
          </p>
        )}
        <div className="restauration__actions">
          <button type="button" className="bouton bouton--danger" data-testid="btn-confirmer-restauration" disabled={envoi} onClick={() => void restaurer()}>
            {envoi ? 'Restauration…' : 'Restaurer cette installation'}
          </button>
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-retour-restauration" disabled={envoi} onClick={() => setApercu(null)}>
            Retour
          </button>
        </div>
      </div>
    );
  }

  return (
    <form className="restauration" data-testid="restauration-installation" onSubmit={(e) => void examiner(e)} noValidate>
      {copies.length > 0 && (
        <fieldset className="restauration__copies">
          <legend>Copies trouvées</legend>
          {copies.slice(0, 10).map((c) => (
            <label key={c.chemin} className="restauration__copie">
              <input type="radio" name={`${id}-copie`} checked={chemin === c.chemin} onChange={() => setChemin(c.chemin)} data-testid="choix-copie" />
              <span>
                {texteInstantCopie(c.instant)} — {c.dossier}
              </span>
            </label>
          ))}
        </fieldset>
      )}
      <div className="champ">
        <label htmlFor={`${id}-chemin`}>Fichier de copie (chemin complet)</label>
        <input
          id={`${id}-chemin`}
          data-testid="input-chemin-copie"
          value={chemin}
          placeholder="…/ztr-copie-AAAAMMJJ-HHMMSS.korvan-copie"
          onChange={(e) => setChemin(e.target.value)}
        />
      </div>
      <div className="champ">
        <label htmlFor={`${id}-phrase`}>Phrase des copies</label>
        <input
          id={`${id}-phrase`}
          data-testid="input-phrase-restauration"
          type="password"
          autoComplete="off"
          value={phrase}
          onChange={(e) => setPhrase(e.target.value)}
        />
      </div>
      {erreur && (
        <p className="message-erreur" role="alert" data-testid="erreur-restauration">
          {erreur}
        </p>
      )}
      <div className="restauration__actions">
        <button type="submit" className="bouton bouton--primaire" data-testid="btn-verifier-copie" disabled={envoi}>
          {envoi ? 'Vérification…' : 'Vérifier la copie'}
        </button>
        {surAnnuler && (
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-annuler-restauration" onClick={surAnnuler}>
            Annuler
          </button>
        )}
      </div>
    </form>
  );
}
