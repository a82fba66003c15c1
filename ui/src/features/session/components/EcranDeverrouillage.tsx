// Écran de déverrouillage du poste : tout compte actif l'ouvre avec son PIN à six chiffres.
import { useId, useRef, useState, type FormEvent } from 'react';
import {
  MESSAGES_DEVERROUILLAGE,
  RAISON_PAR_DEFAUT,
  comptesProposes,
  controlerDeverrouillage,
  filtrerPin,
  statutPin,
} from '@/features/session/domain/saisie-deverrouillage';
import { useTitreAjuste } from '@/shared/affichage/useTitreAjuste';
import type { Compte, SessionCoeur } from '@/shared/comptes/compte';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';

interface Proprietes {
  source: SourceDonnees;
  comptes: readonly Compte[];
  raison: string;
  surDeverrouille: (session: SessionCoeur & { compte: Compte }) => void;
}

const AJUSTEMENT = { tailleMin: 14, tailleMax: 20, espacementMin: -0.04 };

export function EcranDeverrouillage({ source, comptes, raison, surDeverrouille }: Proprietes) {
  const { actifs, identifiantInitial } = comptesProposes(comptes);
  const [identifiant, setIdentifiant] = useState(identifiantInitial);
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);
  const titre = useRef<HTMLHeadingElement>(null);
  const id = useId();
  useTitreAjuste(titre, true, AJUSTEMENT, NOM_PRODUIT);

  async function deverrouiller(evenement: FormEvent) {
    evenement.preventDefault();
    if (verification) return;
    const controle = controlerDeverrouillage(identifiant, pin, comptes);
    if (!controle.ok) {
      setErreur(controle.message);
      return;
    }
    setVerification(true);
    const reponse = await source.deverrouiller(controle.valeur, pin);
    setVerification(false);
    if (!reponse.ok) {
      setErreur(reponse.message);
      if (reponse.message === MESSAGES_DEVERROUILLAGE.pinIncorrect) setPin('');
      return;
    }
    const { compte } = reponse.valeur;
    if (!compte || reponse.valeur.verrouille) {
      setErreur(MESSAGES_DEVERROUILLAGE.introuvable);
      return;
    }
    setErreur('');
    surDeverrouille({ ...reponse.valeur, compte });
  }

  const changerIdentifiant = (v: string) => {
    setIdentifiant(v);
    setErreur('');
  };

  return (
    <main className="ecran-acces" data-testid="ecran-connexion">
      <form className="carte-acces" onSubmit={deverrouiller} noValidate>
        <img className="carte-acces__logo" src="./favicon.svg" alt="" width={56} height={56} />
        <h1 className="carte-acces__titre carte-acces__titre--ajuste" ref={titre}>
          {NOM_PRODUIT}
        </h1>
        <p className="carte-acces__sous-titre" data-testid="raison-verrouillage">
          {raison || RAISON_PAR_DEFAUT}
        </p>

        <div className="champ">
          <label htmlFor={`${id}-compte`}>Compte *</label>
          {actifs.length > 1 ? (
            <select
              id={`${id}-compte`}
              data-testid="login-identifiant"
              value={identifiant}
              onChange={(e) => changerIdentifiant(e.target.value)}
            >
              {actifs.map((c) => (
                <option key={c.id} value={c.identifiant}>
                  {`${c.nom_complet} (${c.identifiant})`}
                </option>
              ))}
            </select>
          ) : (
            <input
              id={`${id}-compte`}
              data-testid="login-identifiant"
              autoComplete="username"
              value={identifiant}
              onChange={(e) => changerIdentifiant(e.target.value)}
            />
          )}
        </div>

        <div className="champ">
          <label htmlFor={`${id}-pin`}>Code PIN (6 chiffres) *</label>
          <input
            id={`${id}-pin`}
            data-testid="login-pin"
            type="password"
            inputMode="numeric"
            pattern="[0-9]*"
            autoComplete="current-password"
            maxLength={6}
            placeholder="••••••"
            value={pin}
            onChange={(e) => {
              setPin(filtrerPin(e.target.value));
              setErreur('');
            }}
          />
          <div className="points-pin" aria-hidden="true">
            {Array.from({ length: 6 }, (_, i) => (
              <span key={i} className={i < pin.length ? 'point-pin rempli' : 'point-pin'} />
            ))}
          </div>
          <p className="statut-pin" aria-live="polite">
            {statutPin(pin.length, verification)}
          </p>
        </div>

        {erreur && (
          <p className="message-erreur" role="alert">
            {erreur}
          </p>
        )}

        <button type="submit" className="bouton bouton--primaire bouton--large" data-testid="bouton-deverrouiller" disabled={verification}>
          <Icone nom="cadenas" taille={18} />
          {verification ? 'Vérification...' : "Déverrouiller l'application"}
        </button>
      </form>
    </main>
  );
}
