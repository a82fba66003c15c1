// Assistant de création du Propriétaire, montré une seule fois, quand l'appareil n'a aucun
// compte. Le compte peut être créé dès l'étape 1 ; l'étape 2 précise la structure.
import { useEffect, useId, useState, type FormEvent } from 'react';
import {
  controlerCreationProprietaire,
  ecrireBrouillon,
  effacerBrouillon,
  lireBrouillon,
  type BrouillonAssistant,
} from '@/features/session/domain/brouillon-assistant';
import { filtrerPin } from '@/features/session/domain/saisie-deverrouillage';
import { PAYS, libelleOptionPays } from '@/shared/comptes/pays';
import type { CreationProprietaire } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { Stockage } from '@/shared/stockage/stockage';
import { NOM_PRODUIT } from '@/shared/produit';
import { RestaurationInstallation } from '@/features/copies/components/RestaurationInstallation';

interface Proprietes {
  source: SourceDonnees;
  preferences: Stockage;
  surCree: (creation: CreationProprietaire) => void;
}

export function EcranCreationProprietaire({ source, preferences, surCree }: Proprietes) {
  const [brouillon, setBrouillon] = useState<BrouillonAssistant>(() => lireBrouillon(preferences));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [envoi, setEnvoi] = useState(false);
  const [restauration, setRestauration] = useState(false);
  const id = useId();

  useEffect(() => {
    ecrireBrouillon(preferences, brouillon);
  }, [preferences, brouillon]);

  const changer = (membre: keyof BrouillonAssistant) => (valeur: string | number) =>
    setBrouillon((b) => ({ ...b, [membre]: valeur }));

  async function creer(evenement: FormEvent) {
    evenement.preventDefault();
    if (envoi) return;
    const refus = controlerCreationProprietaire(brouillon.identifiant, pin);
    if (refus) {
      setErreur(refus);
      return;
    }
    setErreur('');
    setEnvoi(true);
    const reponse = await source.creerProprietaire({
      identifiant: brouillon.identifiant.trim(),
      pin,
      paysCode: brouillon.paysCode,
      nomOrganisme: brouillon.nomOrganisme,
      villeSignature: brouillon.villeSignature,
      signataireNom: brouillon.signataireNom,
      signataireFonction: brouillon.signataireFonction,
    });
    setEnvoi(false);
    if (!reponse.ok) {
      setErreur(reponse.message);
      return;
    }
    effacerBrouillon(preferences);
    surCree(reponse.valeur);
  }

  const champ = (suffixe: string) => `${id}-${suffixe}`;

  if (restauration) {
    return (
      <main className="ecran-acces" data-testid="ecran-creation-proprietaire">
        <div className="carte-acces">
          <img className="carte-acces__logo" src="./favicon.svg" alt="" width={56} height={56} />
          <h1 className="carte-acces__titre">{NOM_PRODUIT}</h1>
          <p className="carte-acces__sous-titre">Restaurer une installation depuis une copie</p>
          <RestaurationInstallation source={source} surAnnuler={() => setRestauration(false)} />
        </div>
      </main>
    );
  }

  return (
    <main className="ecran-acces" data-testid="ecran-creation-proprietaire">
      <form className="carte-acces" onSubmit={creer} noValidate>
        <img className="carte-acces__logo" src="./favicon.svg" alt="" width={56} height={56} />
        <h1 className="carte-acces__titre">{NOM_PRODUIT}</h1>
        <p className="carte-acces__sous-titre">Initialisation de l'appareil maître</p>
        <ol className="etapes-assistant" aria-hidden="true">
          <li className={brouillon.etape === 1 ? 'actif' : ''}>1</li>
          <li className={brouillon.etape === 2 ? 'actif' : ''}>2</li>
        </ol>

        {brouillon.etape === 1 ? (
          <>
            <div className="champ">
              <label htmlFor={champ('identifiant')}>Identifiant du Propriétaire *</label>
              <input
                id={champ('identifiant')}
                data-testid="champ-identifiant"
                autoComplete="username"
                value={brouillon.identifiant}
                onChange={(e) => changer('identifiant')(e.target.value)}
              />
            </div>
            <div className="champ">
              <label htmlFor={champ('pin')}>Code PIN personnel (6 chiffres) *</label>
              <input
                id={champ('pin')}
                data-testid="champ-pin"
                type="password"
                inputMode="numeric"
                pattern="[0-9]*"
                autoComplete="new-password"
                maxLength={6}
                value={pin}
                onChange={(e) => setPin(filtrerPin(e.target.value))}
              />
            </div>
            <div className="champ">
              <label htmlFor={champ('pays')}>Pays et devise (CFA / RDC hors ligne) *</label>
              <select
                id={champ('pays')}
                data-testid="champ-pays"
                value={brouillon.paysCode}
                onChange={(e) => changer('paysCode')(e.target.value)}
              >
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libelleOptionPays(p)}
                  </option>
                ))}
              </select>
            </div>
          </>
        ) : (
          <>
            <div className="champ">
              <label htmlFor={champ('structure')}>Nom de votre structure</label>
              <input id={champ('structure')} value={brouillon.nomOrganisme} onChange={(e) => changer('nomOrganisme')(e.target.value)} />
            </div>
            <div className="champ">
              <label htmlFor={champ('ville')}>Ville de signature</label>
              <input id={champ('ville')} value={brouillon.villeSignature} onChange={(e) => changer('villeSignature')(e.target.value)} />
            </div>
            <div className="champ">
              <label htmlFor={champ('signataire')}>Nom complet du signataire</label>
              <input id={champ('signataire')} value={brouillon.signataireNom} onChange={(e) => changer('signataireNom')(e.target.value)} />
            </div>
            <div className="champ">
              <label htmlFor={champ('fonction')}>Fonction du signataire</label>
              <input
                id={champ('fonction')}
                value={brouillon.signataireFonction}
                onChange={(e) => changer('signataireFonction')(e.target.value)}
              />
            </div>
          </>
        )}

        {erreur && (
          <p className="message-erreur" role="alert">
            {erreur}
          </p>
        )}

        <div className="actions-acces">
          {brouillon.etape === 1 ? (
            <button type="button" className="bouton bouton--secondaire" onClick={() => changer('etape')(2)}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="bouton bouton--secondaire" onClick={() => changer('etape')(1)}>
              Précédent
            </button>
          )}
          <button type="submit" className="bouton bouton--primaire" data-testid="bouton-creer-proprietaire" disabled={envoi}>
            Créer le compte et démarrer
          </button>
        </div>
        <button type="button" className="lien-restauration" data-testid="lien-restaurer-installation" onClick={() => setRestauration(true)}>
          Restaurer une installation depuis une copie
        </button>
      </form>
    </main>
  );
}
