import { describe, expect, it } from 'vitest';
import { appliquerReecritures, libelleCourt, sansMentionDevise } from '@/features/modules/domain/libelle-court';

describe('les 29 réécritures', () => {
  it.each([
    // 1 et 2 : parenthèses, avec les espaces qui les précèdent
    [1, 'Coût (hors XAF) matière', 'Coût matière'],
    [1, 'Prix (en f cfa)', 'Prix'],
    [2, 'Délai moyen (j)', 'Délai moyen'],
    [2, 'Surface (m2) utile', 'Surface utile'],
    // 3 à 7 : numéro
    [3, "Numéro d'ordre", 'N° ordre'],
    [3, 'Numéro d’ordre', 'N° ordre'],
    [3, "NUMERO D'ORDRE", 'N° ORDRE'],
    [4, 'Numéro de la facture', 'N° facture'],
    [5, 'Numéro du contrat', 'N° contrat'],
    [6, 'Numéro de série', 'N° série'],
    [7, 'Numéro pièce', 'N° pièce'],
    [7, 'Renuméro pièce', 'Renuméro pièce'],
    // 8 à 10 : dates
    [8, "Date d'expiration", 'Fin '],
    [8, "Date d'expiration de l'assurance", 'Fin assurance'],
    [8, 'Date d’expiration de la carte', 'Fin carte'],
    [8, "Date d'expiration du permis", 'Fin permis'],
    [9, 'Date de mise en service', 'Date service'],
    [10, 'Date prévue de livraison', 'Date livraison'],
    [10, 'date prevue de livraison', 'Date livraison'],
    // 11 à 15 : montants
    [11, 'Montant total TTC', 'Total TTC'],
    [12, 'Montant restant à payer', 'Reste à payer'],
    [12, 'Montant restant a payer', 'Reste à payer'],
    [13, 'Montant du loyer', 'loyer'],
    [14, 'Montant de la prime', 'prime'],
    [15, 'Montant des frais', 'frais'],
    // 16 à 18 : quantités
    [16, 'Quantité totale livrée', 'Qté livrée'],
    [16, 'Quantite totale livrée', 'Qté livrée'],
    [17, 'Nombre total de pièces', 'Nb pièces'],
    [18, 'Nombre de places', 'Nb places'],
    // 19 : référence
    [19, 'Référence reçu / commande', 'Réf. reçu / commande'],
    [19, 'Référence du contrat', 'Réf. contrat'],
    [19, 'Reference de la commande', 'Réf. commande'],
    [19, "Référence d'achat", 'Réf. achat'],
    // 20 à 28 : mots retirés
    [20, 'Fiche récapitulative mensuelle', 'Fiche mensuelle'],
    [21, 'Charges déductibles admises', 'Charges déductibles'],
    [21, 'Charges déductibles admisesX', 'Charges déductibles admisesX'],
    [22, 'Durée réelle du chantier', 'Durée chantier'],
    [23, 'Valeur calculée', 'Valeur '],
    [23, 'Prix calcule net', 'Prix net'],
    // Limite ASCII : « calculé » en fin de texte n'est pas un mot entier ; suivi d'une lettre, il l'est.
    [23, 'Valeur calculé', 'Valeur calculé'],
    [23, 'Valeur calculéx', 'Valeur x'],
    [24, 'Stock actuellement disponible', 'Stock disponible'],
    [25, 'Zones concernées', 'Zones '],
    [25, 'Zone concernée', 'Zone '],
    [25, 'Sites concernés', 'Sites '],
    [25, 'Site concerne', 'Site '],
    [25, 'Site concerné', 'Site concerné'],
    [26, 'Tarif officiel', 'Tarif '],
    [26, 'Grille officielle', 'Grille '],
    [26, 'Tarifs officiels', 'Tarifs officiels'],
    [27, 'Pertes constatées', 'Pertes '],
    [27, 'Dégâts constatés', 'Dégâts '],
    [27, 'Valeur constatee', 'Valeur '],
    [27, 'Poids constaté', 'Poids constaté'],
    [28, 'Lots enregistrés', 'Lots '],
    [28, 'Heure enregistrée', 'Heure '],
    [28, 'Date enregistré', 'Date enregistré'],
    [29, 'Prix   net', 'Prix net'],
  ])('règle %i : %j → %j', (_regle, texte, attendu) => {
    expect(appliquerReecritures(texte)).toBe(attendu);
  });

  it('chaque occurrence, dans l’ordre des règles', () => {
    expect(appliquerReecritures('Numéro de lot, numéro du bon')).toBe('N° lot, N° bon');
    // La règle 11 passe avant la 13 : « Montant total du » ne perd que « Montant total ».
    expect(appliquerReecritures('Montant total du mois')).toBe('Total du mois');
  });

  it('mentions de devise entre parenthèses', () => {
    expect(sansMentionDevise('Prix (FCFA)')).toBe('Prix');
    expect(sansMentionDevise('Prix ( xaf ) net')).toBe('Prix net');
    expect(sansMentionDevise('Prix (cm)')).toBe('Prix (cm)');
  });
});

describe('libelleCourt', () => {
  it.each([
    ['Client particulier / Chantier', 'Client particulier /'],
    ['Dimensions (cm), vernis & pose', 'Dimensions'],
    ['Nom modèle / Ouvrage bois', 'Nom modèle / Ouvrage'],
    ['Coût bois, vernis & quincaillerie', 'Coût bois'],
    ['Marge nette fabrication', 'Marge nette'],
    ['Planches nécessaires & finition', 'Planches nécessaires &'],
    ['Bois / Vernis / Quincaillerie', 'Bois / Vernis /'],
    ['Dimensions & scierie fournisseur', 'Dimensions & scierie'],
    ['Assiduité, compétences & commandes', 'Assiduité'],
    ['Référence reçu / commande', 'Réf. reçu / commande'],
    // Majuscule initiale après réécriture.
    ['Montant du loyer', 'Loyer'],
    // 24 caractères au plus : pas de coupe à la virgule, mais coupe aux mots au-delà de 22.
    ['Nom, prénom et surnom ab', 'Nom, prénom et surnom'],
    ['Adresse complète: rue et numéro', 'Adresse complète'],
    ['Nom ; prénom et surnom du client', 'Nom'],
    // Un seul mot vide final retiré.
    ['Coût de revient de la fabrication', 'Coût de revient de'],
    ['Prix de vente pour les professionnels', 'Prix de vente pour'],
    // Moins de 5 caractères après retrait : le texte non coupé reste.
    ['Tél. de correspondanceprincipale', 'Tél. de correspondanceprincipale'],
    // Le premier mot est toujours pris.
    ['Anticonstitutionnellement long', 'Anticonstitutionnellement'],
    // Vide après réécriture : le libellé complet sans devise.
    ['(cm)', '(cm)'],
    [', notes', ', notes'],
    ['Prix (FCFA)', 'Prix'],
  ])('%j → %j', (libelle, attendu) => {
    expect(libelleCourt(libelle)).toBe(attendu);
  });
});
