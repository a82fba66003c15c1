import { describe, expect, it } from 'vitest';
import {
  erreurSaisieCopies,
  MESSAGE_DOSSIER_MANQUANT,
  MESSAGE_PHRASE_COPIES_COURTE,
  MESSAGE_PHRASES_DIFFERENTES,
} from '@/features/copies/domain/saisie-copies';

describe('saisie du réglage des copies', () => {
  it.each([
    ['  ', 'phrase1', 'phrase1', MESSAGE_DOSSIER_MANQUANT],
    ['/media/cle', 'court', 'court', MESSAGE_PHRASE_COPIES_COURTE],
    ['/media/cle', 'phrase1', 'phrase2', MESSAGE_PHRASES_DIFFERENTES],
    ['/media/cle', 'phrase1', 'phrase1', ''],
    ['/media/cle', '😀😀😀', '😀😀😀', ''], // 6 unités UTF-16, comme le cœur les compte
  ])('%j, %j, %j → %j', (dossier, phrase, confirmation, attendu) => {
    expect(erreurSaisieCopies(dossier, phrase, confirmation)).toBe(attendu);
  });
});
