// État des copies de sécurité automatiques rendu par le cœur, vérifié à l'arrivée.
export interface BilanCopie {
  ok: boolean;
  instant: string; // ISO-8601 UTC
  dossier: string;
  fichier: string;
  raison: string;
}

export interface EtatCopies {
  regle: boolean; // dossier choisi et clé présente
  dossier: string;
  dossierParDefaut: string;
  enCours: boolean;
  progression: number; // 0 à 1
  etape: string;
  derniere: BilanCopie | null;
  derniereReussie: BilanCopie | null;
  alerte: boolean;
  raison: string;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

function lireBilan(v: unknown): BilanCopie | null {
  if (!estObjet(v) || typeof v.ok !== 'boolean' || typeof v.instant !== 'string') return null;
  return { ok: v.ok, instant: v.instant, dossier: texte(v.dossier), fichier: texte(v.fichier), raison: texte(v.raison) };
}

export function lireEtatCopies(v: unknown): EtatCopies | null {
  if (!estObjet(v) || typeof v.regle !== 'boolean' || typeof v.enCours !== 'boolean' || typeof v.alerte !== 'boolean') return null;
  const progression = typeof v.progression === 'number' && Number.isFinite(v.progression) ? Math.min(1, Math.max(0, v.progression)) : 0;
  return {
    regle: v.regle,
    dossier: texte(v.dossier),
    dossierParDefaut: texte(v.dossierParDefaut),
    enCours: v.enCours,
    progression,
    etape: texte(v.etape),
    derniere: lireBilan(v.derniere),
    derniereReussie: lireBilan(v.derniereReussie),
    alerte: v.alerte,
    raison: texte(v.raison),
  };
}

// Ce que contient une copie à restaurer, dit par le cœur après sa vérification.
export interface ApercuInstallation {
  fichier: string;
  organisme: string;
  derniereActivite: string; // ISO-8601 UTC, "" sans journal
  comptes: number;
  entreesJournal: number;
  modules: { nom: string; fiches: number }[];
}

const entier = (v: unknown): number | null => (typeof v === 'number' && Number.isSafeInteger(v) && v >= 0 ? v : null);

export function lireApercuInstallation(v: unknown): ApercuInstallation | null {
  if (!estObjet(v) || !Array.isArray(v.modules)) return null;
  const comptes = entier(v.comptes);
  const entreesJournal = entier(v.entreesJournal);
  if (comptes === null || entreesJournal === null) return null;
  const modules: ApercuInstallation['modules'] = [];
  for (const m of v.modules) {
    if (!estObjet(m) || typeof m.nom !== 'string' || entier(m.fiches) === null) return null;
    modules.push({ nom: m.nom, fiches: m.fiches as number });
  }
  return { fichier: texte(v.fichier), organisme: texte(v.organisme), derniereActivite: texte(v.derniereActivite), comptes, entreesJournal, modules };
}

// Une copie trouvée dans le dossier réglé ou celui par défaut.
export interface CopieTrouvee {
  chemin: string;
  fichier: string;
  dossier: string;
  instant: string;
  taille: number;
}

export function lireCopiesTrouvees(v: unknown): { copies: CopieTrouvee[]; dossiers: string[] } | null {
  if (!estObjet(v) || !Array.isArray(v.copies) || !Array.isArray(v.dossiers)) return null;
  const copies: CopieTrouvee[] = [];
  for (const c of v.copies) {
    if (!estObjet(c) || typeof c.chemin !== 'string' || typeof c.instant !== 'string') return null;
    copies.push({ chemin: c.chemin, fichier: texte(c.fichier), dossier: texte(c.dossier), instant: c.instant, taille: entier(c.taille) ?? 0 });
  }
  return { copies, dossiers: v.dossiers.filter((d): d is string => typeof d === 'string') };
}

export const lireRestaurationLancee = (v: unknown): ApercuInstallation | null =>
  estObjet(v) && v.redemarrage === true ? lireApercuInstallation(v) : null;
