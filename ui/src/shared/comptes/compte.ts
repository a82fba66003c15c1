// Formes que le cœur rend pour les comptes, la session et la structure, vérifiées à l'arrivée :
// une réponse d'une autre forme est refusée plutôt que prise pour bonne.
// Vue publique d'un compte : jamais de sel ni d'empreinte.
export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: string;
  actif: boolean;
  cree_le: string;
}

export interface SessionCoeur {
  compte: Compte | null;
  verrouille: boolean;
  raison: string;
}

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
  // Identifiants légaux, facultatifs : imprimés sous le nom dans l'en-tête des documents.
  niu?: string;
  rccm?: string;
  [membre: string]: unknown;
}

export const STRUCTURE_DEFAUT: Readonly<Structure> = Object.freeze({
  nomOrganisme: 'Mon Entreprise',
  niveaux: [],
  paysCode: 'CG',
  devise: 'FCFA',
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireTitre: '',
  signataireNom: '',
  signataireFonction: 'Le Responsable',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
});

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const texte = (v: unknown): v is string => typeof v === 'string';

export function lireCompte(v: unknown): Compte | null {
  if (!estObjet(v)) return null;
  const { id, identifiant, role } = v;
  if (!texte(id) || id === '' || !texte(identifiant) || !texte(role)) return null;
  return {
    id,
    identifiant,
    nom_affiche: texte(v.nom_affiche) ? v.nom_affiche : identifiant,
    nom_complet: texte(v.nom_complet) && v.nom_complet !== '' ? v.nom_complet : identifiant,
    role,
    // Seul un true explicite rend un compte actif.
    actif: v.actif === true,
    cree_le: texte(v.cree_le) ? v.cree_le : '',
  };
}

export function lireComptes(v: unknown): Compte[] | null {
  if (!Array.isArray(v)) return null;
  const comptes = v.map(lireCompte);
  return comptes.every((c): c is Compte => c !== null) ? comptes : null;
}

export function lireSessionCoeur(v: unknown): SessionCoeur | null {
  if (!estObjet(v) || typeof v.verrouille !== 'boolean') return null;
  let compte: Compte | null = null;
  if (v.compte !== null && v.compte !== undefined) {
    compte = lireCompte(v.compte);
    if (!compte) return null;
  }
  return { compte, verrouille: v.verrouille, raison: texte(v.raison) ? v.raison : '' };
}

// Structure fusionnée sur les défauts : un membre absent ou d'un autre type prend le défaut ;
// les membres supplémentaires (images importées) sont gardés.
export function fusionnerStructure(v: unknown): Structure {
  const resultat: Structure = { ...STRUCTURE_DEFAUT, niveaux: [] };
  if (!estObjet(v)) return resultat;
  for (const [cle, valeur] of Object.entries(v)) {
    if (cle === '__proto__') continue;
    const defaut = (STRUCTURE_DEFAUT as Record<string, unknown>)[cle];
    if (defaut === undefined) {
      resultat[cle] = valeur;
    } else if (Array.isArray(defaut)) {
      if (Array.isArray(valeur)) resultat[cle] = valeur.filter(texte);
    } else if (typeof valeur === typeof defaut) {
      resultat[cle] = valeur;
    }
  }
  return resultat;
}
