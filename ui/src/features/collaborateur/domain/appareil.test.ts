import { describe, expect, it } from 'vitest';
import { descriptionAppareil } from '@/features/collaborateur/domain/appareil';

describe('descriptionAppareil', () => {
  it.each([
    ['Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36 Chrome/120 Mobile', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (Linux; ANDROID 9)', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 'Navigateur collaborateur'],
    ['', 'Navigateur collaborateur'],
  ])('%s → %s', (ua, attendu) => {
    expect(descriptionAppareil(ua)).toBe(attendu);
  });
});
