// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stockageLocal, stockageMemoire, stockageSession } from '@/shared/stockage/stockage';

afterEach(() => vi.restoreAllMocks());

describe('stockages', () => {
  it('local et session écrivent dans le navigateur', () => {
    stockageLocal.ecrire('korvan-x', '1');
    stockageSession.ecrire('korvan-y', '2');
    expect(window.localStorage.getItem('korvan-x')).toBe('1');
    expect(stockageSession.lire('korvan-y')).toBe('2');
    stockageSession.retirer('korvan-y');
    expect(stockageSession.lire('korvan-y')).toBeNull();
  });

  it('un navigateur qui refuse : lecture null, écriture ignorée', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('SecurityError');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    expect(stockageLocal.lire('korvan-x')).toBeNull();
    expect(() => stockageLocal.ecrire('korvan-x', '2')).not.toThrow();
    const panne = stockageMemoire({ a: '1' }, true);
    expect(panne.lire('a')).toBeNull();
    expect(() => panne.retirer('a')).not.toThrow();
  });
});
