import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { celluleCsv, messageExportCsv, nomFichierCsv, texteCsv } from '@/features/modules/domain/csv-export';

const module1 = trouverModule('module1') as ConfigModule;
const module4 = trouverModule('module4') as ConfigModule;

const ENTETE1 =
  'N° commande / devis;Date commande;Date livraison / pose;Client particulier / Chantier;Type d\'ouvrage bois;Essence / Matériau;Nb pièces;Prix unitaire ouvrage;Total commande;Avance reçue;Reste à payer;Paiement;Avancement atelier;Dimensions (cm), vernis & pose';

describe('celluleCsv', () => {
  it.each([
    ['simple', 'simple'],
    ['a, b', 'a, b'],
    ['a;b', '"a;b"'],
    ['dit "oui"', '"dit ""oui"""'],
    ['l1\nl2', '"l1\nl2"'],
    ['l1\rl2', '"l1\rl2"'],
    ['', ''],
  ])('%j → %j', (texte, attendu) => {
    expect(celluleCsv(texte)).toBe(attendu);
  });
});

describe('texteCsv', () => {
  it('marque, en-tête des libellés, « ; », CR LF, pas de fin de ligne finale, champs seuls', () => {
    const fiche = {
      id: 'uuid-1',
      op_uuid: 'op-1',
      version_enregistrement: 2,
      cree_le: '2026-11-20T08:00:00.000Z',
      modifie_le: '2026-11-20T08:00:00.000Z',
      est_exemple: false,
      est_formation: false,
      inconnu: 'x',
      numero_commande: 'COM-2026-0042',
      date_commande: '20/11/2026',
      nom_client: 'Ngoma, Brazzaville',
      quantite: 4,
      prix_unitaire: 85000.5,
      montant_total: 340002,
      statut: 'Livré & Soldé',
      observations: 'Lit 190 × 160 ; vernis "satiné"',
    };
    const texte = texteCsv(module1, [fiche, { numero_commande: 'COM-2' }]);
    expect(texte).toBe(
      `\uFEFF${ENTETE1}\r\n` +
        'COM-2026-0042;20/11/2026;;Ngoma, Brazzaville;;;4;85000.5;340002;;;;Livré & Soldé;"Lit 190 × 160 ; vernis ""satiné"""\r\n' +
        'COM-2;;;;;;;;;;;;;',
    );
    expect(texte).not.toContain('uuid-1');
    expect(texte.endsWith('\r\n')).toBe(false);
  });

  it('sans fiche : l’en-tête seul', () => {
    expect(texteCsv(module4, [])).toBe('\uFEFFCode fiche;Nom / Raison sociale;Rôle;Téléphone / WhatsApp;Spécialité / Quartier;Prime / Conditions;Statut;Assiduité, compétences & commandes');
  });
});

describe('nom et message', () => {
  it('nom du fichier', () => {
    expect(nomFichierCsv('module1', '12/12/2026')).toBe('module1-12-12-2026.csv');
  });

  it('message', () => {
    expect(messageExportCsv(3, 'Fichier enregistré dans Documents/KORVAN Tavelor.')).toBe(
      '3 ligne(s) CSV exportée(s). Fichier enregistré dans Documents/KORVAN Tavelor.',
    );
    expect(messageExportCsv(1, '')).toBe('1 ligne(s) CSV exportée(s).');
  });
});
