import { describe, expect, it } from 'vitest';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { titreFiche } from '@/features/modules/domain/titre-fiche';

describe('titreFiche', () => {
  it.each([
    [{ id: 'i', numero: 'N1', designation: 'D' }, 'D'],
    [{ id: 'i', designation: '  ', nom_complet: 'Ngoma' }, 'Ngoma'],
    [{ id: 'i', immatriculation: 'AB-123' , numero_contrat: 'C-9' }, 'C-9'],
    [{ id: 'i', libelle: 'L', numero_dossier: 'X' }, 'L'],
    [{ id: 'i', numero: 42 }, '42'],
    [{ id: 'i', reference_x: '', code_y: 'CY', numero_z: 'NZ' }, 'CY'],
    [{ id: 'i', x_code: 'non', montant: 5 }, 'i'],
    [{ code_x: null, id: 'i2' }, 'i2'],
    [{}, ''],
  ])('%j → %j', (fiche, attendu) => {
    expect(titreFiche(fiche)).toBe(attendu);
  });

  it('les cinq modules : numero_commande, designation, designation, nom_complet, numero_piece', () => {
    const titres = modulesAtelier().map((m) => {
      const exemple = m.exemples[0] as Record<string, unknown>;
      // Le cœur renvoie l'id en premier : il ne doit pas être pris.
      const fiche = { id: 'uuid', ...exemple };
      const cle = Object.keys(exemple).find((k) => exemple[k] === titreFiche(fiche));
      return cle;
    });
    expect(titres).toEqual(['numero_commande', 'designation', 'designation', 'nom_complet', 'numero_piece']);
  });
});
