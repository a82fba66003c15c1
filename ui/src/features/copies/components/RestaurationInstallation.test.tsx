// @vitest-environment jsdom
// Restauration d'une installation contre une fausse source : examen avant tout changement,
// refus montré tel quel, confirmation, puis attente du nouveau processus avant le rechargement.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ApercuInstallation } from '@/shared/donnees/copies';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { RestaurationInstallation } from '@/features/copies/components/RestaurationInstallation';
import { TEXTE_REDEMARRAGE } from '@/features/copies/domain/apercu-restauration';

afterEach(cleanup);

const APERCU: ApercuInstallation = {
  fichier: 'ztr-copie-20261129-100000.korvan-copie',
  organisme: 'Atelier Mbemba',
  derniereActivite: '2026-11-29T10:00:00.000Z',
  comptes: 2,
  entreesJournal: 14,
  modules: [{ nom: 'Commandes', fiches: 3 }],
};
const CHEMIN = '/media/cle/ztr-copie-20261129-100000.korvan-copie';
const ok = <T,>(valeur: T) => ({ ok: true as const, valeur });
const ko = (message: string) => ({ ok: false as const, message });

function monter(instances: string[]) {
  const source = {
    copiesARestaurer: vi.fn(async () =>
      ok({ copies: [{ chemin: CHEMIN, fichier: APERCU.fichier, dossier: '/media/cle', instant: '2026-11-29T10:00:00.000Z', taille: 10 }], dossiers: [] }),
    ),
    examinerCopieInstallation: vi.fn(async (_c: string, phrase: string) =>
      phrase === 'bonne phrase' ? ok(APERCU) : ko("Phrase incorrecte, ou copie endommagée ou tronquée : rien n'a été modifié."),
    ),
    restaurerInstallation: vi.fn(async () => ok(APERCU)),
    instanceProgramme: vi.fn(async () => (instances.length > 1 ? ok(instances.shift()!) : instances[0] ? ok(instances[0]) : ko('hors ligne'))),
  } as unknown as SourceDonnees;
  const recharger = vi.fn();
  render(<RestaurationInstallation source={source} recharger={recharger} />);
  return { source, recharger };
}

describe('restauration d’une installation', () => {
  it('vérifie, montre le contenu, restaure sur confirmation et recharge sur le nouveau processus', async () => {
    const { source, recharger } = monter(['ancien', 'ancien', 'nouveau']);
    fireEvent.click(await screen.findByTestId('choix-copie'));
    fireEvent.change(screen.getByTestId('input-phrase-restauration'), { target: { value: 'mauvaise phrase' } });
    fireEvent.click(screen.getByTestId('btn-verifier-copie'));
    expect(await screen.findByTestId('erreur-restauration')).toHaveProperty(
      'textContent',
      "Phrase incorrecte, ou copie endommagée ou tronquée : rien n'a été modifié.",
    );
    expect(source.restaurerInstallation).not.toHaveBeenCalled();

    fireEvent.change(screen.getByTestId('input-phrase-restauration'), { target: { value: 'bonne phrase' } });
    fireEvent.click(screen.getByTestId('btn-verifier-copie'));
    const apercu = await screen.findByTestId('apercu-restauration');
    expect(apercu.textContent).toContain('Organisation : Atelier Mbemba');
    expect(apercu.textContent).toContain('Commandes : 3 fiches');
    expect(source.examinerCopieInstallation).toHaveBeenLastCalledWith(CHEMIN, 'bonne phrase');
    expect(source.restaurerInstallation).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId('btn-confirmer-restauration'));
    expect((await screen.findByTestId('message-restauration')).textContent).toBe(TEXTE_REDEMARRAGE);
    expect(source.restaurerInstallation).toHaveBeenCalledWith(CHEMIN, 'bonne phrase');
    await waitFor(() => expect(recharger).toHaveBeenCalledTimes(1), { timeout: 3000 });
  });

  it('ne part pas sans fichier ni phrase', async () => {
    const { source } = monter(['a']);
    fireEvent.click(screen.getByTestId('btn-verifier-copie'));
    expect((await screen.findByTestId('erreur-restauration')).textContent).toBe('Choisissez le fichier de copie à restaurer.');
    expect(source.examinerCopieInstallation).not.toHaveBeenCalled();
  });
});
