// Notation d'une évaluation et évolution du résultat d'un apprenant pour un module. Règle
// partagée par le poste (le cœur la vérifie aussi) et l'appareil d'un collaborateur (qui garde
// ses résultats dans son navigateur). Le résultat ne recule jamais : la note gardée ne fait
// que monter, les dates et la référence ne changent plus une fois posées.
import type { QuestionEvaluation } from '@/features/formation/domain/questions';

export const SEUIL_REUSSITE = 14;
export const POINTS_PAR_BONNE_REPONSE = 4;
export const NOMBRE_QUESTIONS = 5;
export const CODE_PRODUIT = 'ZTR';

export const MESSAGE_EVALUATION_INCOMPLETE = 'Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.';

export type EtatFormation = 'reussi' | 'en_cours';

// Un enregistrement de la table `formation`.
export interface ResultatFormation {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: EtatFormation;
  note: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference: string;
}

// Ce que l'écran garde d'un résultat relu (seuls les membres du bon type).
export interface ResultatGarde {
  note?: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference?: string;
}

export type Badge = 'À commencer' | 'Réussi' | 'À reprendre';

export function idResultat(apprenant: string, moduleId: string): string {
  return `${apprenant}::${moduleId}`;
}

// Les quatre derniers chiffres de l'instant en millisecondes.
function quatreChiffres(maintenantMs: number): string {
  return String(Math.abs(Math.trunc(maintenantMs)) % 10000).padStart(4, '0');
}

export function referenceCertificat(moduleId: string, maintenantMs: number): string {
  return `CERT-${CODE_PRODUIT}-${moduleId.toUpperCase()}-${quatreChiffres(maintenantMs)}`;
}

export function referenceDiplome(maintenantMs: number): string {
  return `DIPL-${CODE_PRODUIT}-${quatreChiffres(maintenantMs)}`;
}

export function estReussi(note: number | undefined): boolean {
  return note !== undefined && note >= SEUIL_REUSSITE;
}

export function badge(note: number | undefined): Badge {
  if (note === undefined) return 'À commencer';
  return estReussi(note) ? 'Réussi' : 'À reprendre';
}

export type Correction =
  | { complete: false; message: string }
  | { complete: true; bonnes: number; note: number };

// `reponses` : l'indice choisi par question (absent : pas de réponse).
export function corriger(questions: readonly QuestionEvaluation[], reponses: Readonly<Record<string, number>>): Correction {
  const repondues = questions.filter((q) => Number.isInteger(reponses[q.id]));
  if (repondues.length < NOMBRE_QUESTIONS || repondues.length < questions.length) {
    return { complete: false, message: MESSAGE_EVALUATION_INCOMPLETE };
  }
  const bonnes = questions.filter((q) => reponses[q.id] === q.bonne).length;
  return { complete: true, bonnes, note: POINTS_PAR_BONNE_REPONSE * bonnes };
}

export interface Tentative {
  apprenant: string;
  moduleId: string;
  note: number;
  // Date locale du jour (JJ/MM/AAAA) et instant, tous deux fournis par l'appelant.
  aujourdhui: string;
  maintenantMs: number;
}

/** Le résultat à stocker après une tentative, à partir de celui qui est gardé (ou d'aucun). */
export function appliquerTentative(garde: ResultatGarde | undefined, t: Tentative): ResultatFormation {
  const note = Math.max(garde?.note ?? 0, t.note);
  const resultat: ResultatFormation = {
    id: idResultat(t.apprenant, t.moduleId),
    apprenant_id: t.apprenant,
    module_id: t.moduleId,
    etat: estReussi(note) ? 'reussi' : 'en_cours',
    note,
    reference: garde?.reference ?? referenceCertificat(t.moduleId, t.maintenantMs),
  };
  const dateReussite = garde?.date_reussite ?? (estReussi(note) ? t.aujourdhui : undefined);
  const dateDelivrance = garde?.date_delivrance ?? (estReussi(note) ? t.aujourdhui : undefined);
  if (dateReussite !== undefined) resultat.date_reussite = dateReussite;
  if (dateDelivrance !== undefined) resultat.date_delivrance = dateDelivrance;
  return resultat;
}

/** Message après la correction, selon la note de cette tentative (pas la meilleure). */
export function messageTentative(nomModule: string, note: number, bonnes: number): string {
  return note >= SEUIL_REUSSITE
    ? `Évaluation réussie pour « ${nomModule} » : ${note}/20 (${bonnes}/5 bonnes réponses). Certificat officiel débloqué !`
    : `Note obtenue : ${note}/20 (${bonnes}/5). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * Résultats relus (table `formation`, entrée non sûre) : ceux de l'apprenant dont le module est
 * un texte, sous l'id du module ; de chacun, seuls les membres du bon type sont gardés.
 */
export function resultatsDeLApprenant(lus: readonly unknown[], apprenant: string): Map<string, ResultatGarde> {
  const garde = new Map<string, ResultatGarde>();
  for (const r of lus) {
    if (!estObjet(r) || String(r.apprenant_id) !== apprenant || typeof r.module_id !== 'string') continue;
    const g: ResultatGarde = {};
    if (typeof r.note === 'number' && Number.isFinite(r.note)) g.note = r.note;
    if (typeof r.date_reussite === 'string') g.date_reussite = r.date_reussite;
    if (typeof r.date_delivrance === 'string') g.date_delivrance = r.date_delivrance;
    if (typeof r.reference === 'string') g.reference = r.reference;
    garde.set(r.module_id, g);
  }
  return garde;
}
