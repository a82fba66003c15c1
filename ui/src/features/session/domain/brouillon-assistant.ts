// Brouillon de l'assistant de création du Propriétaire, gardé dans les préférences locales à
// chaque changement ; le PIN n'en fait jamais partie.
import type { Stockage } from '@/shared/stockage/stockage';

export const CLE_BROUILLON_ASSISTANT = 'korvan-assistant-draft-v1';

export interface BrouillonAssistant {
  etape: number;
  identifiant: string;
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const BROUILLON_INITIAL: Readonly<BrouillonAssistant> = Object.freeze({
  etape: 1,
  identifiant: 'proprietaire',
  nomOrganisme: '',
  paysCode: 'CG',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
});

const MEMBRES_TEXTE = ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const;

// Chaque membre n'est repris que s'il a le type attendu ; une étape hors de 1..2 revient à 1.
export function lireBrouillon(stockage: Stockage): BrouillonAssistant {
  const brouillon: BrouillonAssistant = { ...BROUILLON_INITIAL };
  let valeur: unknown;
  try {
    const texte = stockage.lire(CLE_BROUILLON_ASSISTANT);
    if (texte === null) return brouillon;
    valeur = JSON.parse(texte);
  } catch {
    return brouillon;
  }
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return brouillon;
  const v = valeur as Record<string, unknown>;
  if (typeof v.etape === 'number' && (v.etape === 1 || v.etape === 2)) brouillon.etape = v.etape;
  for (const membre of MEMBRES_TEXTE) {
    const m = v[membre];
    if (typeof m === 'string') brouillon[membre] = m;
  }
  return brouillon;
}

export function ecrireBrouillon(stockage: Stockage, brouillon: BrouillonAssistant): void {
  const { etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction } = brouillon;
  stockage.ecrire(
    CLE_BROUILLON_ASSISTANT,
    JSON.stringify({ etape, identifiant, nomOrganisme, paysCode, villeSignature, signataireNom, signataireFonction }),
  );
}

export function effacerBrouillon(stockage: Stockage): void {
  stockage.retirer(CLE_BROUILLON_ASSISTANT);
}

export function controlerCreationProprietaire(identifiant: string, pin: string): string | null {
  if (identifiant.trim() === '') return "L'identifiant Propriétaire est obligatoire.";
  if (!/^[0-9]{6}$/.test(pin)) return 'Le code PIN doit comporter exactement 6 chiffres.';
  return null;
}
