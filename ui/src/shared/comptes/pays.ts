// Table des pays proposée à la création du Propriétaire et dans les paramètres, dans cet ordre.
export interface Pays {
  nom: string;
  code: string;
  indicatif: string;
  devise: string;
  deviseAffichee: string;
}

export const PAYS: readonly Pays[] = Object.freeze([
  { nom: 'Cameroun', code: 'CM', indicatif: '+237', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République centrafricaine', code: 'CF', indicatif: '+236', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'République du Congo', code: 'CG', indicatif: '+242', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Gabon', code: 'GA', indicatif: '+241', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Tchad', code: 'TD', indicatif: '+235', devise: 'XAF', deviseAffichee: 'FCFA' },
  { nom: 'Bénin', code: 'BJ', indicatif: '+229', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Burkina Faso', code: 'BF', indicatif: '+226', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: "Côte d'Ivoire", code: 'CI', indicatif: '+225', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Mali', code: 'ML', indicatif: '+223', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Niger', code: 'NE', indicatif: '+227', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Sénégal', code: 'SN', indicatif: '+221', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'Togo', code: 'TG', indicatif: '+228', devise: 'XOF', deviseAffichee: 'FCFA' },
  { nom: 'République démocratique du Congo', code: 'CD', indicatif: '+243', devise: 'CDF', deviseAffichee: 'CDF' },
].map((p) => Object.freeze(p)));

export const CODE_PAYS_DEFAUT = 'CG';

// Un code absent de la table donne la République du Congo.
export function trouverPays(code: string | null | undefined): Pays {
  return PAYS.find((p) => p.code === code) ?? (PAYS.find((p) => p.code === CODE_PAYS_DEFAUT) as Pays);
}

// Libellé d'une option de sélection : « <nom> (<indicatif> — <deviseAffichee>) ».
export function libelleOptionPays(pays: Pays): string {
  return `${pays.nom} (${pays.indicatif} — ${pays.deviseAffichee})`;
}

// Réponse de « liste_pays » : chaque pays avec ses cinq textes, sinon la réponse est refusée.
export function lireListePays(v: unknown): Pays[] | null {
  if (!Array.isArray(v) || v.length === 0) return null;
  const liste: Pays[] = [];
  for (const p of v as unknown[]) {
    if (typeof p !== 'object' || p === null || Array.isArray(p)) return null;
    const { nom, code, indicatif, devise, deviseAffichee } = p as Record<string, unknown>;
    if (typeof nom !== 'string' || typeof code !== 'string' || typeof indicatif !== 'string') return null;
    if (typeof devise !== 'string' || typeof deviseAffichee !== 'string') return null;
    liste.push({ nom, code, indicatif, devise, deviseAffichee });
  }
  return liste;
}
