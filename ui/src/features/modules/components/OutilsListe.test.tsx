// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { OutilsListe, RAISON_AUCUNE_LIGNE, type ProprietesOutilsListe } from '@/features/modules/components/OutilsListe';

afterEach(cleanup);

function rendre(p: Partial<ProprietesOutilsListe>) {
  const complet: ProprietesOutilsListe = {
    moduleId: 'module1',
    telephone: false,
    ouverts: false,
    surBasculer: vi.fn(),
    peutEcrire: true,
    nombreVisibles: 3,
    orientationListe: 'landscape',
    surOrientation: vi.fn(),
    nombreReglages: 0,
    modeAlignement: false,
    surAlignement: vi.fn(),
    surImporter: vi.fn(),
    surExporter: vi.fn(),
    importEnCours: false,
    surApercu: vi.fn(),
    surFicheVierge: vi.fn(),
    ...p,
  };
  render(<OutilsListe {...complet} />);
  return complet;
}

// Ce qu'un lecteur d'écran entend en plus du nom, et l'infobulle, pour un bouton.
function etat(testId: string) {
  const b = screen.getByTestId(testId) as HTMLButtonElement;
  const ids = (b.getAttribute('aria-describedby') ?? '').split(' ').filter(Boolean);
  return {
    desactive: b.disabled,
    title: b.getAttribute('title'),
    description: ids.map((id) => document.getElementById(id)?.textContent ?? '?').join(' '),
  };
}

describe('outils de la liste : une action indisponible dit pourquoi', () => {
  it.each([
    ['aperçu, aucune ligne', { nombreVisibles: 0 }, 'apercu-module1', { desactive: true, title: RAISON_AUCUNE_LIGNE, description: RAISON_AUCUNE_LIGNE }],
    ['aperçu, lignes visibles', {}, 'apercu-module1', { desactive: false, title: null, description: '' }],
    ['fiche vierge, aucune ligne : elle n’en a pas besoin', { nombreVisibles: 0 }, 'fiche-vierge-module1', { desactive: false, title: null, description: '' }],
    ['fiche vierge, lignes visibles', {}, 'fiche-vierge-module1', { desactive: false, title: null, description: '' }],
    ['export sans ligne', { nombreVisibles: 0 }, 'csv-export-module1', { desactive: true, title: RAISON_AUCUNE_LIGNE, description: RAISON_AUCUNE_LIGNE }],
    ['export avec lignes', {}, 'csv-export-module1', { desactive: false, title: null, description: '' }],
  ] as const)('%s', (_, p, testId, attendu) => {
    rendre(p);
    expect(etat(testId)).toEqual(attendu);
  });

  it('aperçu et fiche vierge appellent leur action ; sur téléphone le tiroir se replie d’abord', () => {
    const p = rendre({ telephone: true, ouverts: true });
    fireEvent.click(screen.getByTestId('apercu-module1'));
    expect(p.surApercu).toHaveBeenCalledOnce();
    expect(p.surBasculer).toHaveBeenCalledOnce();
    fireEvent.click(screen.getByTestId('fiche-vierge-module1'));
    expect(p.surFicheVierge).toHaveBeenCalledOnce();
  });

  it('donne le style secondaire à tous les outils, sur écran large comme dans le tiroir du téléphone', () => {
    rendre({ telephone: true, ouverts: true });
    const boutons = screen.getAllByRole('button');
    expect(boutons.length).toBeGreaterThan(5);
    for (const b of boutons) expect(b.className, b.textContent ?? '').toContain('bouton--secondaire');
  });
});
