// Identité de l'entreprise imprimée sur les documents : chaque frappe change aussitôt la
// structure courante (les documents produits avant l'enregistrement la portent déjà) ;
// « Enregistrer l'identité » la garde dans la base.
import type { ChangeEvent, FormEvent } from 'react';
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

// Identifiants légaux, dans l'ordre des champs ; le premier mal formé est celui qu'on signale.
const IDENTIFIANTS_LEGAUX = [
  { membre: 'niu', libelle: 'NIU', longueurMax: 40, exemple: 'M2005110000123A', verifier: verifierNiu },
  { membre: 'rccm', libelle: 'RCCM', longueurMax: 60, exemple: 'CG-BZV-01-2020-B12-00123', verifier: verifierRccm },
] as const;

// Un identifiant légal : le texte tel que tapé, et son défaut de forme sous le champ.
function ChampIdentifiantLegal(p: {
  id: string;
  libelle: string;
  valeur: string;
  longueurMax: number;
  erreur: string | null;
  exemple: string;
  surChange(e: ChangeEvent<HTMLInputElement>): void;
}) {
  const idErreur = `erreur-${p.id}`;
  return (
    <div className="champ">
      <label htmlFor={p.id}>{p.libelle}</label>
      <input
        id={p.id}
        data-testid={p.id}
        value={p.valeur}
        maxLength={p.longueurMax}
        aria-invalid={p.erreur !== null}
        aria-describedby={p.erreur ? idErreur : undefined}
        placeholder={`ex. ${p.exemple}`}
        onChange={p.surChange}
      />
      {p.erreur && (
        <span className="erreur-champ-parametre" id={idErreur}>
          {p.erreur}
        </span>
      )}
    </div>
  );
}

export function SectionIdentite({ structure, pays, definirStructure, enregistrerStructure, signalerErreur }: ProprietesSectionIdentite) {
  const legaux = IDENTIFIANTS_LEGAUX.map((d) => {
    const brut = structure[d.membre];
    const valeur = typeof brut === 'string' ? brut : '';
    return { ...d, valeur, erreur: d.verifier(valeur) };
  });
  const changer = (membre: keyof Structure) => (e: { target: { value: string } }) =>
    definirStructure({ ...structure, [membre]: e.target.value });
  const enregistrer = (e: FormEvent) => {
    e.preventDefault();
    // Un identifiant mal formé n'est pas gardé : rien n'est écrit, le message dit pourquoi.
    const refus = legaux.find((l) => l.erreur !== null)?.erreur;
    if (refus) return signalerErreur(refus);
    const rognes = Object.fromEntries(legaux.map((l) => [l.membre, l.valeur.trim()]));
    void enregistrerStructure({ ...structure, ...rognes }, MESSAGE_IDENTITE_ENREGISTREE);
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
        {legaux.map((l) => (
          <ChampIdentifiantLegal
            key={l.membre}
            id={`param-${l.membre}`}
            libelle={l.libelle}
            valeur={l.valeur}
            longueurMax={l.longueurMax}
            erreur={l.erreur}
            exemple={l.exemple}
            surChange={changer(l.membre)}
          />
        ))}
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
