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
