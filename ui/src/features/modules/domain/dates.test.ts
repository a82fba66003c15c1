import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  dateDuJour,
  estDoubleToucher,
  isoVersAffichage,
  joursDansMois,
  masquerDate,
  partieDateAuCurseur,
  verifierDate,
  verifierDateEnCours,
  verifierDateSortie,
} from '@/features/modules/domain/dates';

const FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
const MOIS = 'Le mois doit être compris entre 01 et 12.';
const ANNEE = "L'année doit être comprise entre 1900 et 2100.";
const JOUR = 'Le jour doit être compris entre 01 et 31.';
const OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';

describe('verifierDate', () => {
  it.each([
    ['29/02/2024', '2024-02-29'],
    ['20/11/2026', '2026-11-20'],
    ['  01/01/1900 ', '1900-01-01'],
    ['31/12/2100', '2100-12-31'],
    ['29/02/2000', '2000-02-29'],
    ['31/01/2026', '2026-01-31'],
  ])('%j est valide (%s)', (texte, iso) => {
    expect(verifierDate(texte)).toEqual({ valide: true, iso });
  });

  it.each([
    ['', FORMAT],
    ['1/2/2026', FORMAT],
    ['20-11-2026', FORMAT],
    ['2026-11-20', FORMAT],
    ['20/11/26', FORMAT],
    ['20/11/2026 10:00', FORMAT],
    ['２０/11/2026', FORMAT],
    ['15/13/2026', MOIS],
    ['15/00/2026', MOIS],
    // Le mois est jugé avant l'année.
    ['15/13/1899', MOIS],
    ['15/06/1899', ANNEE],
    ['01/01/2101', ANNEE],
    ['29/02/2026', "La date 29/02/2026 n'existe pas dans le calendrier."],
    ['29/02/1900', "La date 29/02/1900 n'existe pas dans le calendrier."],
    ['31/04/2026', "La date 31/04/2026 n'existe pas dans le calendrier."],
    ['00/05/2026', "La date 00/05/2026 n'existe pas dans le calendrier."],
    [' 32/01/2026 ', "La date 32/01/2026 n'existe pas dans le calendrier."],
  ])('%j → %s', (texte, message) => {
    expect(verifierDate(texte)).toEqual({ valide: false, message });
  });

  it.each([
    [2024, 2, 29], [2026, 2, 28], [1900, 2, 28], [2000, 2, 29], [2026, 4, 30], [2026, 12, 31],
  ])('joursDansMois(%i, %i) = %i', (annee, mois, jours) => {
    expect(joursDansMois(annee, mois)).toBe(jours);
  });
});

describe('verifierDateEnCours', () => {
  it.each([
    ['', true, OBLIGATOIRE],
    ['   ', true, OBLIGATOIRE],
    ['', false, null],
    ['0', false, null],
    ['00', false, JOUR],
    ['32', false, JOUR],
    ['31', false, null],
    ['00/05/2026', false, JOUR],
    ['15/1', false, null],
    ['15/13', false, MOIS],
    ['15/00', false, MOIS],
    ['12/20/26', false, MOIS],
    ['15/06/189', false, null],
    ['15/06/1899', false, ANNEE],
    ['29/02/2026', false, "La date 29/02/2026 n'existe pas dans le calendrier."],
    ['29/02/2024', true, null],
    // Dix caractères après rognage : la vérification complète décide.
    [' 01-02-2026 ', false, FORMAT],
  ])('%j (obligatoire %s) → %s', (texte, obligatoire, attendu) => {
    expect(verifierDateEnCours(texte, obligatoire)).toBe(attendu);
  });
});

describe('verifierDateSortie', () => {
  it.each([
    ['', true, OBLIGATOIRE],
    [' ', false, null],
    ['20/11/2026', true, null],
    ['20/11/20', false, FORMAT],
    ['1/2/2026', false, FORMAT],
    ['31/02/2026', false, "La date 31/02/2026 n'existe pas dans le calendrier."],
  ])('%j (obligatoire %s) → %s', (texte, obligatoire, attendu) => {
    expect(verifierDateSortie(texte, obligatoire)).toBe(attendu);
  });
});

describe('masquerDate', () => {
  it.each([
    ['', ''],
    ['2', '2'],
    ['20', '20'],
    ['201', '20/1'],
    ['2011', '20/11'],
    ['20112', '20/11/2'],
    ['20112026', '20/11/2026'],
    ['201120261234', '20/11/2026'],
    // Effacer une barre : le masque la remet.
    ['20/112026', '20/11/2026'],
    ['1/2/2026', '12/20/26'],
    ['ab12cd', '12'],
    ['2026-11-20', '20/11/2026'],
    [' 2026-11-20T08:15:00.000Z', '20/11/2026'],
    ['2026-11-2', '20/26/112'],
  ])('%j → %j', (brut, attendu) => {
    expect(masquerDate(brut)).toBe(attendu);
  });

  it('taper 1/2/2026 donne 12/20/26 et le message du mois', () => {
    const masque = masquerDate('1/2/2026');
    expect(masque).toBe('12/20/26');
    expect(verifierDateEnCours(masque, true)).toBe(MOIS);
  });
});

describe('isoVersAffichage', () => {
  it.each([
    ['2026-11-20', '20/11/2026'],
    ['2026-11-20T10:00:00Z', '20/11/2026'],
    ['20/11/2026', '20/11/2026'],
    [' 2026-11-20', ' 2026-11-20'],
    ['', ''],
  ])('%j → %j', (texte, attendu) => {
    expect(isoVersAffichage(texte)).toBe(attendu);
  });
});

describe('dateDuJour', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it('date locale, jour et mois sur deux chiffres', () => {
    expect(dateDuJour(new Date(2026, 0, 5, 12))).toBe('05/01/2026');
  });

  it('suit le fuseau de l’appareil', () => {
    vi.stubEnv('TZ', 'Africa/Brazzaville');
    expect(dateDuJour(new Date(Date.UTC(2026, 11, 31, 23, 30)))).toBe('01/01/2027');
  });
});

describe('double clic dans le champ date', () => {
  it.each([
    [0, [0, 2]], [2, [0, 2]], [3, [3, 5]], [5, [3, 5]], [6, [6, 10]], [10, [6, 10]],
  ])('curseur %i → %j', (position, attendu) => {
    expect(partieDateAuCurseur(position)).toEqual(attendu);
  });

  it.each([
    [null, 1000, false],
    [1000, 1320, true],
    [1000, 1321, false],
    [1000, 1000, true],
    [1000, 900, false],
  ])('toucher précédent %s, actuel %i → %s', (precedent, maintenant, attendu) => {
    expect(estDoubleToucher(precedent, maintenant)).toBe(attendu);
  });
});
