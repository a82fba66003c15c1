// Identité de l'entreprise imprimée sur les documents : chaque frappe change aussitôt la
// structure courante (les documents produits avant l'enregistrement la portent déjà) ;
// « Enregistrer l'identité » la garde dans la base.
import type { FormEvent } from 'react';
import type { Structure } from '@/shared/comptes/compte';
import { libelleOptionPays, type Pays } from '@/shared/comptes/pays';
import { choisirPays } from '@/features/parametres/domain/pays-structure';
import { MESSAGE_IDENTITE_ENREGISTREE } from '@/features/parametres/domain/messages-parametres';
import { verifierNiu, verifierRccm } from '@/features/parametres/domain/identifiants-legaux';
import { ApercuEnTete } from '@/features/parametres/components/ApercuEnTete';

export interface ProprietesSectionIdentite {
  structure: Structure;
  pays: readonly Pays[];
  definirStructure(structure: Structure): void;
  enregistrerStructure(structure: Structure, confirmation: string): Promise<boolean>;
  signalerErreur(message: string): void;
}

export function SectionIdentite({ structure, pays, definirStructure, enregistrerStructure, signalerErreur }: ProprietesSectionIdentite) {
  const niu = typeof structure.niu === 'string' ? structure.niu : '';
  const rccm = typeof structure.rccm === 'string' ? structure.rccm : '';
  const erreurNiu = verifierNiu(niu);
  const erreurRccm = verifierRccm(rccm);
  const changer = (membre: keyof Structure) => (e: { target: { value: string } }) =>
    definirStructure({ ...structure, [membre]: e.target.value });
  const enregistrer = (e: FormEvent) => {
    e.preventDefault();
    // Un identifiant mal formé n'est pas gardé : rien n'est écrit, le message dit pourquoi.
    const refus = erreurNiu ?? erreurRccm;
    if (refus) return signalerErreur(refus);
    void enregistrerStructure({ ...structure, niu: niu.trim(), rccm: rccm.trim() }, MESSAGE_IDENTITE_ENREGISTREE);
  };
  return (
    <form className="section-parametres" id="param-identite" aria-labelledby="titre-param-identite" onSubmit={enregistrer} noValidate>
      <h2 id="titre-param-identite">Identité de votre entreprise et documents A4</h2>
      <div className="grille-parametres">
        <div className="champ">
          <label htmlFor="param-nom-org">Entreprise *</label>
          <input id="param-nom-org" data-testid="param-nom-org" value={structure.nomOrganisme} onChange={changer('nomOrganisme')} />
        </div>
        <div className="champ champ--pays">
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
        <div className="champ">
          <label htmlFor="param-niu">NIU</label>
          <input
            id="param-niu"
            data-testid="param-niu"
            value={niu}
            maxLength={40}
            aria-invalid={erreurNiu !== null}
            aria-describedby={erreurNiu ? 'erreur-param-niu' : undefined}
            placeholder="ex. M2005110000123A"
            onChange={changer('niu')}
          />
          {erreurNiu && (
            <span className="erreur-champ-parametre" id="erreur-param-niu">
              {erreurNiu}
            </span>
          )}
        </div>
        <div className="champ">
          <label htmlFor="param-rccm">RCCM</label>
          <input
            id="param-rccm"
            data-testid="param-rccm"
            value={rccm}
            maxLength={60}
            aria-invalid={erreurRccm !== null}
            aria-describedby={erreurRccm ? 'erreur-param-rccm' : undefined}
            placeholder="ex. CG-BZV-01-2020-B12-00123"
            onChange={changer('rccm')}
          />
          {erreurRccm && (
            <span className="erreur-champ-parametre" id="erreur-param-rccm">
              {erreurRccm}
            </span>
          )}
        </div>
        <div className="champ champ--large">
          <label htmlFor="param-mentions">Mentions en-tête A4</label>
          <textarea id="param-mentions" data-testid="param-mentions" rows={3} value={structure.mentionsDroite} onChange={changer('mentionsDroite')} />
        </div>
      </div>
      <ApercuEnTete structure={structure} />
      <div className="actions-parametres">
        <button type="submit" className="bouton bouton--primaire" data-testid="btn-sauver-structure">
          Enregistrer l'identité
        </button>
      </div>
    </form>
  );
}
