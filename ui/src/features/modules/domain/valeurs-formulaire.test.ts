import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import {
  ficheAEnregistrer,
  ficheSoumiseHote,
  valeursEdition,
  valeursNouveauFormulaire,
  valeurSaisie,
  versionBase,
} from '@/features/modules/domain/valeurs-formulaire';

const module1 = trouverModule('module1') as ConfigModule;
const champ = (cle: string) => module1.champs.find((c) => c.cle === cle) as ConfigModule['champs'][number];

// 18/11/2026 à 09:30:00.042, heure locale.
const MAINTENANT = new Date(2026, 10, 18, 9, 30, 0, 42);

describe('valeursNouveauFormulaire', () => {
  it('sans brouillon : valeurs initiales', () => {
    const v = valeursNouveauFormulaire(module1, {}, MAINTENANT);
    expect(v).toMatchObject({
      numero_commande: 'COM-2026-0042',
      date_commande: '18/11/2026',
      date_livraison: '18/11/2026',
      nom_client: '',
      ouvrage_bois: 'Lit bois massif (2 ou 3 places)',
      essence_bois: 'Iroko massif',
      quantite: '',
      mode_paiement: 'Espèces',
      statut: 'Devis validé / Débit bois',
      observations: '',
    });
    expect(Object.keys(v)).toEqual(module1.champs.map((c) => c.cle));
  });

  it('le brouillon ramène le code et les dates de sa tentative ; un vide ne masque pas l’initiale', () => {
    const brouillon = {
      numero_commande: 'COM-2026-0007',
      date_commande: '01/11/2026',
      nom_client: 'Ngoma',
      quantite: 3,
      essence_bois: '',
      statut: null,
      cle_inconnue: 'x',
    };
    const v = valeursNouveauFormulaire(module1, brouillon, MAINTENANT);
    expect(v).toMatchObject({
      numero_commande: 'COM-2026-0007',
      date_commande: '01/11/2026',
      date_livraison: '18/11/2026',
      nom_client: 'Ngoma',
      quantite: 3,
      essence_bois: 'Iroko massif',
      statut: 'Devis validé / Débit bois',
    });
    expect(v).not.toHaveProperty('cle_inconnue');
  });

  it('un 0 du brouillon reste 0', () => {
    expect(valeursNouveauFormulaire(module1, { quantite: 0 }, MAINTENANT).quantite).toBe(0);
  });
});

describe('valeursEdition et versionBase', () => {
  it('valeurs de la fiche, vide pour un champ absent, plus l’id ; clés hors champs écartées', () => {
    const fiche = { id: 'u1', nom_client: 'Ngoma', quantite: 0, observations: null, version_enregistrement: 4, autre: 'x' };
    const v = valeursEdition(module1, fiche);
    expect(v).toMatchObject({ id: 'u1', nom_client: 'Ngoma', quantite: 0, observations: '', numero_commande: '' });
    expect(v).not.toHaveProperty('autre');
    expect(v).not.toHaveProperty('version_enregistrement');
  });

  it.each([
    [{ version_enregistrement: 4 }, 4],
    [{}, 1],
    [{ version_enregistrement: '4' }, 1],
    [{ version_enregistrement: null }, 1],
  ])('%j → %i', (fiche, attendu) => {
    expect(versionBase(fiche)).toBe(attendu);
  });
});

describe('valeurSaisie', () => {
  it.each([
    ['quantite', '1 500', 1500],
    ['prix_unitaire', '12,5', 125],
    ['prix_unitaire', '-', ''],
    ['nom_client', ' 12,5 ', ' 12,5 '],
    ['date_commande', '20/11/2026', '20/11/2026'],
  ])('%s ← %j → %j', (cle, texte, attendu) => {
    expect(valeurSaisie(champ(cle), texte)).toBe(attendu);
  });
});

describe('ficheAEnregistrer', () => {
  it('création : est_exemple faux, sans id', () => {
    expect(ficheAEnregistrer({ nom_client: 'A', est_exemple: true, id: 'ancien' }, null)).toEqual({ nom_client: 'A', est_exemple: false });
  });

  it('édition d’un exemple : il devient une fiche ordinaire', () => {
    expect(ficheAEnregistrer({ id: 'u1', nom_client: 'A', est_exemple: true }, 'u1')).toEqual({ id: 'u1', nom_client: 'A', est_exemple: false });
  });
});

describe('ficheSoumiseHote', () => {
  let n = 0;
  const nouvelUuid = () => `uuid-${++n}`;

  it.each([
    [{ idEdite: null, versionBase: null }, { id: 'uuid-1', op_uuid: 'uuid-2', version_enregistrement: 1 }],
    [{ idEdite: 'u9', versionBase: 3 }, { id: 'u9', op_uuid: 'uuid-3', version_enregistrement: 4 }],
  ])('%j', (envoi, attendu) => {
    const fiche = ficheSoumiseHote({ nom_client: 'A', est_exemple: false }, { ...envoi, nouvelUuid, maintenantIso: '2026-11-18T08:30:00.000Z' });
    expect(fiche).toEqual({
      nom_client: 'A',
      est_exemple: false,
      ...attendu,
      cree_le: '2026-11-18T08:30:00.000Z',
      modifie_le: '2026-11-18T08:30:00.000Z',
      est_formation: false,
    });
  });
});
