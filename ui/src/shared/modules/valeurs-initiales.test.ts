import { afterEach, describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { valeursInitiales, valeursInitialesContexte } from '@/shared/modules/valeurs-initiales';

const module1 = trouverModule('module1') as ConfigModule;

describe('valeursInitiales depuis une date', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it('date et année locales, quatre derniers chiffres des millisecondes', () => {
    // Les décalages horaires sont des multiples de 15 min : les 4 derniers chiffres des
    // millisecondes d'une heure locale ronde ne dépendent pas du fuseau.
    const maintenant = new Date(2026, 10, 18, 9, 30, 0, 42);
    const fiche = valeursInitiales(module1, maintenant);
    expect(fiche).toMatchObject({
      numero_commande: 'COM-2026-0042',
      date_commande: '18/11/2026',
      date_livraison: '18/11/2026',
      ouvrage_bois: 'Lit bois massif (2 ou 3 places)',
      essence_bois: 'Iroko massif',
      mode_paiement: 'Espèces',
      statut: 'Devis validé / Débit bois',
      quantite: '',
      prix_unitaire: '',
      montant_verse: '',
    });
    // Un second formulaire ouvert exactement 10 s plus tard montre le même code.
    expect(valeursInitiales(module1, new Date(maintenant.getTime() + 10_000)).numero_commande).toBe('COM-2026-0042');
    expect(valeursInitiales(module1, new Date(maintenant.getTime() + 10_001)).numero_commande).toBe('COM-2026-0043');
  });

  it.each([
    ['UTC', 'COM-2026-0123', '31/12/2026'],
    ['Africa/Brazzaville', 'COM-2027-0123', '01/01/2027'],
    ['America/New_York', 'COM-2026-0123', '31/12/2026'],
  ])('fuseau %s', (tz, code, date) => {
    vi.stubEnv('TZ', tz);
    const fiche = valeursInitiales(module1, new Date(Date.UTC(2026, 11, 31, 23, 30, 0, 123)));
    expect(fiche.numero_commande).toBe(code);
    expect(fiche.date_commande).toBe(date);
  });
});

describe('valeursInitialesContexte', () => {
  it('choix sans options et champs sans générateur', () => {
    const m: ConfigModule = {
      ...module1,
      champs: [
        { cle: 'choix_vide', libelle: 'Choix', type: 'select', obligatoire: false, court: false, options: [] },
        { cle: 'etat', libelle: 'État', type: 'statut', obligatoire: false, court: false, options: ['Ouvert', 'Clos'] },
        { cle: 'jour', libelle: 'Jour', type: 'date', obligatoire: false, court: false, options: [] },
        { cle: 'n', libelle: 'N', type: 'entier', obligatoire: false, court: false, options: [] },
        { cle: 'calc', libelle: 'C', type: 'calcule', obligatoire: false, court: false, options: [], calcule: 'valeur_stock' },
      ],
    };
    const fiche = valeursInitialesContexte(m, { maintenantMs: 5, annee: 2026, dateLocale: '02/03/2026' });
    expect(JSON.stringify(fiche)).toBe('{"choix_vide":"","etat":"Ouvert","jour":"02/03/2026","n":"","calc":""}');
  });
});
