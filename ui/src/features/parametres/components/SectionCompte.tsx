// Le compte de la session : son nom complet (saisi à la mise en route, imprimé sur les titres
// de la formation) se change ici ; le cœur le rogne, le vérifie et le journalise.
import { useEffect, useState, type FormEvent } from 'react';
import type { Compte } from '@/shared/comptes/compte';

export interface ProprietesSectionCompte {
  compte: Compte;
  changerNomComplet(nom: string): Promise<boolean>;
  // Nom tapé et non enregistré : la garde de la coquille demande avant de quitter.
  signalerModifie(modifie: boolean): void;
}

export function SectionCompte({ compte, changerNomComplet, signalerModifie }: ProprietesSectionCompte) {
  const [nom, setNom] = useState(compte.nom_complet);
  const [envoi, setEnvoi] = useState(false);
  // Le compte stocké a changé (enregistrement, autre fenêtre) : le champ le reprend.
  useEffect(() => setNom(compte.nom_complet), [compte.nom_complet]);
  const changer = (valeur: string) => {
    setNom(valeur);
    signalerModifie(valeur !== compte.nom_complet);
  };
  const enregistrer = async (e: FormEvent) => {
    e.preventDefault();
    setEnvoi(true);
    const ok = await changerNomComplet(nom);
    setEnvoi(false);
    if (ok) signalerModifie(false);
  };
  return (
    <form className="section-parametres" id="param-compte" aria-labelledby="titre-param-compte" onSubmit={(e) => void enregistrer(e)} noValidate>
      <h2 id="titre-param-compte">Votre compte</h2>
      <div className="grille-parametres">
        <div className="champ">
          <label htmlFor="param-nom-complet">Nom complet *</label>
          <input
            id="param-nom-complet"
            data-testid="param-nom-complet"
            value={nom}
            maxLength={80}
            autoComplete="name"
            aria-describedby="aide-param-nom-complet"
            onChange={(e) => changer(e.target.value)}
          />
          <span className="aide-champ-parametre" id="aide-param-nom-complet">
            Identifiant « {compte.identifiant} » — ce nom figure sur vos titres de formation.
          </span>
        </div>
      </div>
      <div className="actions-parametres">
        <button type="submit" className="bouton bouton--primaire" data-testid="btn-sauver-nom-complet" disabled={envoi}>
          Enregistrer le nom
        </button>
      </div>
    </form>
  );
}
