// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import type { ChampModule } from '@/shared/modules/types';
import { ChampFormulaire } from '@/features/modules/components/ChampFormulaire';
import { libelleEtoileLiee } from '@/features/modules/domain/libelle-obligatoire';

afterEach(cleanup);

const maintenant = () => new Date(2026, 2, 14, 9, 30);

function champ(cle: string, type: ChampModule['type'], libelle: string, obligatoire = true): ChampModule {
  return { cle, libelle, type, obligatoire, court: false, options: [] };
}

function Banc({ c, initiale }: { c: ChampModule; initiale: unknown }) {
  const [valeur, setValeur] = useState<unknown>(initiale);
  return (
    <div>
      <button type="button">Avant</button>
      <ChampFormulaire
        champ={c}
        valeur={valeur}
        erreur={undefined}
        devise="FCFA"
        paysCode="CG"
        telephone={false}
        surChangement={(_, v) => setValeur(v)}
        maintenant={maintenant}
      />
    </div>
  );
}

const saisie = (cle: string) => screen.getByTestId(`champ-${cle}`) as HTMLInputElement;
const selection = (e: HTMLInputElement) => [e.selectionStart, e.selectionEnd];

describe('champ nombre : sélection à l’entrée', () => {
  it.each([
    // Affichage groupé puis brut : le changement de valeur défaisait la sélection.
    ['montant_verse', 'montant', 5000, '5 000', '5000'],
    ['prix_unitaire', 'montant', 1234567, '1 234 567', '1234567'],
    // Même texte avant et après : rien ne doit la défaire non plus.
    ['quantite', 'entier', 12, '12', '12'],
  ] as const)('%s : le focus clavier sélectionne toute la valeur brute', (cle, type, initiale, affiche, brut) => {
    render(<Banc c={champ(cle, type, 'Libellé')} initiale={initiale} />);
    const e = saisie(cle);
    expect(e.value).toBe(affiche);
    act(() => e.focus());
    expect(e.value).toBe(brut);
    expect(selection(e)).toEqual([0, brut.length]);

    // La frappe qui suit remplace la sélection, puis la sortie regroupe les chiffres.
    fireEvent.change(e, { target: { value: '9000' } });
    expect(e.value).toBe('9000');
    act(() => e.blur());
    expect(e.value).toBe('9 000');
  });

  it('un appui de pointeur avant le focus ne sélectionne rien', () => {
    render(<Banc c={champ('montant_verse', 'montant', 'Avance reçue')} initiale={5000} />);
    const e = saisie('montant_verse');
    fireEvent.pointerDown(e);
    act(() => e.focus());
    expect(e.value).toBe('5000');
    const [debut, fin] = selection(e);
    expect(debut).toBe(fin);

    // Le focus suivant, venu du clavier, sélectionne de nouveau.
    act(() => e.blur());
    act(() => e.focus());
    expect(selection(e)).toEqual([0, 4]);
  });

  it('un appui sur le champ qui a déjà le focus ne trompe pas le focus clavier suivant', () => {
    render(<Banc c={champ('montant_verse', 'montant', 'Avance reçue')} initiale={5000} />);
    const e = saisie('montant_verse');
    act(() => e.focus());
    fireEvent.pointerDown(e);
    act(() => screen.getByRole('button', { name: 'Avant' }).focus());
    act(() => e.focus());
    expect(selection(e)).toEqual([0, 4]);
  });

  it('la frappe après l’entrée ne resélectionne pas ce qui est tapé', () => {
    render(<Banc c={champ('quantite', 'entier', 'Nb pièces')} initiale={12} />);
    const e = saisie('quantite');
    act(() => e.focus());
    fireEvent.change(e, { target: { value: '3' } });
    e.setSelectionRange(1, 1);
    fireEvent.change(e, { target: { value: '34' } });
    expect(e.value).toBe('34');
    expect(selection(e)).toEqual([2, 2]);
  });
});

describe('libellé obligatoire', () => {
  it.each([
    ['N° commande / devis *', 'N° commande / devis\u00a0*'],
    ['Prix unitaire ouvrage (FCFA) *', 'Prix unitaire ouvrage (FCFA)\u00a0*'],
    ['Dimensions', 'Dimensions'],
    ['Note * importante', 'Note * importante'],
  ])('%s', (libelle, attendu) => {
    expect(libelleEtoileLiee(libelle)).toBe(attendu);
  });

  it('le libellé affiché garde l’étoile collée au dernier mot', () => {
    render(<Banc c={champ('numero_commande', 'texte', 'Numéro de commande / devis')} initiale="" />);
    const libelle = screen.getByText('N° commande / devis *', { selector: 'label' });
    expect(libelle.textContent).toBe('N° commande / devis\u00a0*');
    expect(libelle.getAttribute('for')).toBe(saisie('numero_commande').id);
  });
});
