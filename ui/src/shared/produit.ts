// Fiche du produit, fixée à la construction (texte de chargement, aide, « À propos »,
// dossier des documents).
export const NOM_PRODUIT = 'KORVAN Tavelor';
export const VERSION_PRODUIT = '1.0.1';
export const IDENTIFIANT_PAQUET = 'com.korvan.tavelor';
export const FINALITE_PRODUIT =
  "Pilotez hors ligne votre atelier de menuiserie et d'ébénisterie : commandes de lits, tables, chaises, " +
  'portes et fenêtres sur mesure, catalogue tarifs/marges, stocks planches et quincaillerie, suivi des ' +
  'apprentis/clients et caisse atelier.';
