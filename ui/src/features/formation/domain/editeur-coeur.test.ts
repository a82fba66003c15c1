// Les textes de l'éditeur imprimés par le cœur sur les titres PDF sont ceux de l'aperçu.
import { describe, expect, it } from 'vitest';
import entete from '../../../../../core/documents/editeur.h?raw';
import { EDITEUR } from '@/shared/editeur/editeur';

describe('éditeur des titres', () => {
  it('mêmes textes dans le cœur et dans l’interface', () => {
    const constante = (nom: string) => new RegExp(`${nom} = "([^"]*)"`).exec(entete)?.[1];
    expect(constante('kEditeurNom')).toBe(EDITEUR.nom);
    expect(constante('kEditeurSlogan')).toBe(EDITEUR.slogan);
    expect(constante('kEditeurAssistance')).toBe(EDITEUR.assistanceWhatsApp);
    expect(constante('kEditeurSignataireTitre')).toBe(EDITEUR.signataire.titre);
    expect(constante('kEditeurSignataireNom')).toBe(EDITEUR.signataire.nom);
  });
});
