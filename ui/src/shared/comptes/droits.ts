// Rôles et droits : le rôle seul décide de ce que l'interface ouvre. Le cœur vérifie les mêmes
// droits pour chaque commande gardée ; cette copie ne sert qu'à montrer ou cacher les entrées.
export interface DroitsRole {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

const AUCUN_DROIT: DroitsRole = {
  peutEcrire: false,
  peutSupprimer: false,
  peutGererEquipe: false,
  peutGererParametres: false,
  peutVoirAudit: false,
};

const DROITS: Readonly<Record<string, DroitsRole>> = {
  proprietaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  gestionnaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  operateur: { peutEcrire: true, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
};

const LIBELLES: Readonly<Record<string, string>> = {
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
};

// Un rôle inconnu ou absent n'a aucun droit (rangée « lecteur »).
export function droitsDuRole(role: string | null | undefined): DroitsRole {
  const droits = role != null && Object.hasOwn(DROITS, role) ? DROITS[role] : undefined;
  return { ...(droits ?? AUCUN_DROIT) };
}

export function libelleRole(role: string | null | undefined): string {
  return (role != null && Object.hasOwn(LIBELLES, role) ? LIBELLES[role] : undefined) ?? 'Lecteur';
}
