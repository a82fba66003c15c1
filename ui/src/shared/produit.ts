// Nom du produit, fixé à la construction (texte de chargement, dossier des documents).
export const NOM_PRODUIT = 'KORVAN Tavelor';
