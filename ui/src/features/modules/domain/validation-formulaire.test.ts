import { describe, expect, it } from 'vitest';
import { evaluerCalculs } from '@/shared/modules/calculs';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { validerFormulaire } from '@/features/modules/domain/validation-formulaire';
import { valeursNouveauFormulaire } from '@/features/modules/domain/valeurs-formulaire';

const module1 = trouverModule('module1') as ConfigModule;

// Une commande complète et valide.
const VALIDE = evaluerCalculs(module1, {
  ...valeursNouveauFormulaire(module1, {}, new Date(2026, 10, 18)),
  nom_client: 'Famille Ngoma',
  quantite: 4,
  prix_unitaire: 85000,
  montant_verse: 200000,
});

describe('validerFormulaire', () => {
  it('une commande complète passe ; le calcul est fait', () => {
    expect(validerFormulaire(module1, VALIDE)).toEqual({});
    expect(VALIDE).toMatchObject({ montant_total: 340000, reste_a_payer: 140000 });
  });

  it.each([
    [{ quantite: 0 }, {}],
    [{ quantite: '' }, { quantite: 'Le champ « Nb pièces » est obligatoire.' }],
    [{ nom_client: '   ' }, { nom_client: 'Le champ « Client particulier / Chantier » est obligatoire.' }],
    [{ date_commande: '' }, { date_commande: 'Le champ « Date commande » est obligatoire.' }],
    [{ date_commande: '31/02/2026' }, { date_commande: "La date 31/02/2026 n'existe pas dans le calendrier." }],
    [{ date_livraison: '1/2/2026' }, { date_livraison: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
    [{ date_livraison: '15/06/1899' }, { date_livraison: "L'année doit être comprise entre 1900 et 2100." }],
    [{ prix_unitaire: -5 }, { prix_unitaire: 'Le champ « Prix unitaire ouvrage » ne peut pas être négatif.' }],
    [{ montant_verse: '-1' }, { montant_verse: 'Le champ « Avance reçue » ne peut pas être négatif.' }],
    [{ montant_verse: 'abc' }, {}],
    [{ observations: undefined }, {}],
    [{ statut: '' }, { statut: 'Le champ « Avancement atelier » est obligatoire.' }],
  ])('%j → %j', (changement, attendu) => {
    expect(validerFormulaire(module1, { ...VALIDE, ...changement })).toEqual(attendu);
  });

  it('toutes les erreurs à la fois, dans l’ordre de définition', () => {
    const erreurs = validerFormulaire(module1, { ...VALIDE, nom_client: '', quantite: -1, date_commande: '00/01/2026' });
    expect(Object.keys(erreurs)).toEqual(['date_commande', 'nom_client', 'quantite']);
    // Obligatoire et rempli d'un négatif : le négatif est signalé.
    expect(erreurs.quantite).toBe('Le champ « Nb pièces » ne peut pas être négatif.');
  });

  it('une date facultative vide passe', () => {
    const m: ConfigModule = { ...module1, champs: [{ cle: 'd', libelle: 'D', type: 'date', obligatoire: false, court: true, options: [] }] };
    expect(validerFormulaire(m, { d: ' ' })).toEqual({});
    expect(validerFormulaire(m, {})).toEqual({});
  });
});
