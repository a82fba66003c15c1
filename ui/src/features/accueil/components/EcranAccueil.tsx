// Tableau de bord : salut à l'organisme, session, compteurs et accès rapide aux cinq modules.
import { useState } from 'react';
import { afficherBoutonExemples, compteurModule, totalFiches } from '@/features/accueil/domain/tableau-de-bord';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { libelleRole } from '@/shared/comptes/droits';
import { trouverPays } from '@/shared/comptes/pays';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { Icone } from '@/shared/icone/Icone';
import { CartesArgent, type CibleCarte } from '@/features/accueil/components/CartesArgent';
import { useArgentAtelier } from '@/features/accueil/hooks/useTablesArgent';
import { deviseOuDefaut } from '@/shared/modules/montant';
import { LigneDerniereCopie } from '@/features/copies/components/LigneDerniereCopie';
import type { ConfigModule } from '@/shared/modules/types';

interface Proprietes {
  source: SourceDonnees;
  structure: Structure;
  compte: Compte;
  compteurs: CompteursAccueil | null;
  modules: readonly ConfigModule[];
  secondaire: boolean;
  enLigne: boolean;
  peutEcrire: boolean;
  etroit: boolean; // fenêtre de moins de 640 px
  ouvrirModule: (id: string) => void;
  ouvrirAide: () => void;
  rafraichirCompteurs: () => Promise<void>;
  ouvrirCarte: (cible: CibleCarte) => void;
  ouvrirCommande: (id: string) => void;
}

export function EcranAccueil(p: Proprietes) {
  const [erreur, setErreur] = useState('');
  const [generation, setGeneration] = useState(false);
  const pays = trouverPays(p.structure.paysCode).nom;
  const total = totalFiches(p.compteurs, p.modules);
  const role = libelleRole(p.compte.role);
  const { argent, erreur: erreurArgent } = useArgentAtelier(p.source, p.compteurs);

  async function chargerExemples() {
    setGeneration(true);
    setErreur('');
    const reponse = await p.source.genererExemples();
    if (!reponse.ok) setErreur(reponse.message);
    await p.rafraichirCompteurs();
    setGeneration(false);
  }

  return (
    <section className="ecran-accueil" data-testid="accueil">
      <div className="accueil-entete">
        <div className="accueil-entete__texte">
          <h1>Tableau de bord — {p.structure.nomOrganisme}</h1>
          {p.etroit ? (
            <div className="puces" data-testid="puces-session">
              <span className="puce">{`${pays} · ${p.structure.devise}`}</span>
              <span className="puce">{`${p.compte.nom_complet} (${role})`}</span>
            </div>
          ) : (
            <p className="ligne-session" data-testid="ligne-session">
              {`${pays} · ${p.structure.devise} · Session : `}
              <strong>{p.compte.nom_complet}</strong>
              {` (${role})`}
            </p>
          )}
        </div>
        <div className="accueil-entete__actions">
          {afficherBoutonExemples(p.compteurs, p.modules, p.secondaire, p.peutEcrire) && (
            <button
              type="button"
              className="bouton bouton--primaire"
              data-testid="charger-exemples-accueil"
              disabled={generation}
              onClick={chargerExemples}
            >
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" className="bouton bouton--secondaire" onClick={p.ouvrirAide}>
            <Icone nom="aide" taille={18} />
            Guide interactif
          </button>
        </div>
      </div>

      {erreur && (
        <p className="message-erreur" role="alert">
          {erreur}
        </p>
      )}

      {!p.secondaire && <LigneDerniereCopie source={p.source} />}

      <div className="grille-indicateurs">
        <div className="carte-indicateur">
          <span className="carte-indicateur__libelle">Total enregistrements</span>
          <strong className="carte-indicateur__valeur" data-testid="kpi-total-fiches">
            {total}
          </strong>
        </div>
        <div className="carte-indicateur">
          <span className="carte-indicateur__libelle">Modules intégrés</span>
          <strong className="carte-indicateur__valeur">{p.modules.length}</strong>
        </div>
        {p.secondaire && (
          <div className="carte-indicateur">
            <span className="carte-indicateur__libelle">Mode collaborateur</span>
            <strong className="carte-indicateur__valeur carte-indicateur__valeur--texte">
              {p.enLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}
            </strong>
          </div>
        )}
      </div>

      <CartesArgent
        argent={argent}
        erreur={erreurArgent}
        devise={deviseOuDefaut(p.structure.devise)}
        etroit={p.etroit}
        ouvrir={p.ouvrirCarte}
        ouvrirCommande={p.ouvrirCommande}
      />

      <h2 className="titre-section">Accès rapide aux cinq modules</h2>
      <div className="acces-modules">
        {p.modules.map((m) => (
          <button
            key={m.id}
            type="button"
            className="acces-module"
            data-testid={`acces-${m.id}`}
            onClick={() => p.ouvrirModule(m.id)}
          >
            <span className="acces-module__icone">
              <Icone nom={m.icone} taille={22} />
            </span>
            <span className="acces-module__nom">{p.etroit ? (m.nomCourt ?? m.nom) : m.nom}</span>
            <span className="badge-compteur">{compteurModule(p.compteurs, m.id)}</span>
          </button>
        ))}
      </div>
    </section>
  );
}
