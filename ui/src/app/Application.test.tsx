// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Application } from '@/app/Application';
import type { Pont, ReponsePont } from '@/shared/pont/pont';

afterEach(cleanup);

function pontDiffere(present = true) {
  let repondre!: (r: ReponsePont<unknown>) => void;
  const appeler = vi.fn(() => new Promise<ReponsePont<unknown>>((r) => (repondre = r)));
  const pont = { present: () => present, appeler } as unknown as Pont;
  return { pont, appeler, repondre: (r: ReponsePont<unknown>) => act(async () => repondre(r)) };
}

describe('Application au démarrage', () => {
  it('montre le chargement puis le premier écran avec le nom et la version du cœur', async () => {
    const { pont, appeler, repondre } = pontDiffere();
    render(<Application pont={pont} />);
    expect(screen.getByRole('status').textContent).toBe('Chargement de KORVAN Tavelor...');
    expect(screen.queryByTestId('ecran-demarrage')).toBeNull();
    expect(appeler).toHaveBeenCalledWith('infos_application');

    await repondre({ ok: true, resultat: { nom: 'KORVAN Tavelor', version: '1.0.1', identifiant: 'com.korvan.tavelor' } });

    const ecran = screen.getByTestId('ecran-demarrage');
    expect(ecran.textContent).toContain('KORVAN Tavelor');
    expect(ecran.textContent).toContain("Le cœur de l'application a répondu.");
    expect(screen.getByTestId('version-application').textContent).toBe('1.0.1');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    [{ ok: false, erreur: 'Commande inconnue : infos_application' }, "Le cœur de l'application n'a pas répondu : Commande inconnue : infos_application"],
    [{ ok: true, resultat: { nom: 'KORVAN Tavelor' } }, "Le cœur de l'application a donné une réponse inattendue à « infos_application »."],
  ] as const)('échec de la première question %j : message clair', async (reponse, message) => {
    const { pont, repondre } = pontDiffere();
    render(<Application pont={pont} />);
    await repondre(reponse);
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(screen.queryByTestId('ecran-demarrage')).toBeNull();
  });

  it('sans pont : message clair, aucune commande envoyée', async () => {
    const { pont, appeler } = pontDiffere(false);
    render(<Application pont={pont} />);
    await act(async () => {});
    expect(appeler).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toMatch(/^Le cœur de l'application est introuvable/);
  });
});
