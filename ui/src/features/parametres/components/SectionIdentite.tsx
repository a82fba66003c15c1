// Identité de l'entreprise imprimée sur les documents : chaque frappe change aussitôt la
// structure courante (les documents produits avant l'enregistrement la portent déjà) ;
// « Enregistrer l'identité » la garde dans la base.
import type { FormEvent } from 'react';
import type { Structure } from '@/shared/comptes/compte';
import { libelleOptionPays, type Pays } from '@/shared/comptes/pays';
import { choisirPays } from '@/features/parametres/domain/pays-structure';
import { MESSAGE_IDENTITE_ENREGISTREE } from '@/features/parametres/domain/messages-parametres';

export interface ProprietesSectionIdentite {
  structure: Structure;
  pays: readonly Pays[];
  definirStructure(structure: Structure): void;
  enregistrerStructure(structure: Structure, confirmation: string): Promise<boolean>;
}

export function SectionIdentite({ structure, pays, definirStructure, enregistrerStructure }: ProprietesSectionIdentite) {
  const changer = (membre: keyof Structure) => (e: { target: { value: string } }) =>
    definirStructure({ ...structure, [membre]: e.target.value });
  const enregistrer = (e: FormEvent) => {
    e.preventDefault();
    void enregistrerStructure(structure, MESSAGE_IDENTITE_ENREGISTREE);
  };
  return (
    <form className="section-parametres" id="param-identite" aria-labelledby="titre-param-identite" onSubmit={enregistrer} noValidate>
      <h2 id="titre-param-identite">Identité de votre entreprise et documents A4</h2>
      <div className="grille-parametres">
        <div className="champ">
          <label htmlFor="param-nom-org">Entreprise *</label>
          <input id="param-nom-org" data-testid="param-nom-org" value={structure.nomOrganisme} onChange={changer('nomOrganisme')} />
        </div>
        <div className="champ">
          <label htmlFor="param-pays">Pays & devise</label>
          <select
            id="param-pays"
            data-testid="param-pays"
            value={structure.paysCode}
            onChange={(e) => {
              const choisi = pays.find((p) => p.code === e.target.value);
              if (choisi) definirStructure(choisirPays(structure, choisi));
            }}
          >
            {pays.map((p) => (
              <option key={p.code} value={p.code}>
                {libelleOptionPays(p)}
              </option>
            ))}
          </select>
        </div>
        <div className="champ">
          <label htmlFor="param-ville">Ville signature</label>
          <input id="param-ville" data-testid="param-ville" value={structure.villeSignature} onChange={changer('villeSignature')} />
        </div>
        <div className="champ">
          <label htmlFor="param-fonction">Fonction</label>
          <input id="param-fonction" data-testid="param-fonction" value={structure.signataireFonction} onChange={changer('signataireFonction')} />
        </div>
        <div className="champ">
          <label htmlFor="param-signataire">Signataire</label>
          <input id="param-signataire" data-testid="param-signataire" value={structure.signataireNom} onChange={changer('signataireNom')} />
        </div>
        <div className="champ champ--large">
          <label htmlFor="param-mentions">Mentions en-tête A4</label>
          <textarea id="param-mentions" data-testid="param-mentions" rows={3} value={structure.mentionsDroite} onChange={changer('mentionsDroite')} />
        </div>
      </div>
      <div className="actions-parametres">
        <button type="submit" className="bouton bouton--primaire" data-testid="btn-sauver-structure">
          Enregistrer l'identité
        </button>
      </div>
    </form>
  );
}
