// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import { PAYS } from '@/shared/comptes/pays';
import { SectionIdentite } from '@/features/parametres/components/SectionIdentite';
import { MESSAGE_NIU_INVALIDE, MESSAGE_RCCM_INVALIDE } from '@/features/parametres/domain/identifiants-legaux';
import { MESSAGE_IDENTITE_ENREGISTREE } from '@/features/parametres/domain/messages-parametres';

afterEach(cleanup);

function monter() {
  const enregistrerStructure = vi.fn(async (_s: Structure, _m: string) => true);
  const signalerErreur = vi.fn();
  function Hote() {
    const [structure, setStructure] = useState<Structure>({ ...STRUCTURE_DEFAUT });
    return (
      <SectionIdentite
        structure={structure}
        pays={PAYS}
        definirStructure={setStructure}
        enregistrerStructure={enregistrerStructure}
        signalerErreur={signalerErreur}
      />
    );
  }
  render(<Hote />);
  return { enregistrerStructure, signalerErreur };
}

const champ = (id: string) => screen.getByTestId(id) as HTMLInputElement;

describe('identifiants légaux de l’identité', () => {
  it.each([
    ['NIU mal formé', 'M20', ' CG-BZV-01-2020-B12-00123 ', MESSAGE_NIU_INVALIDE, [true, false]],
    ['RCCM mal formé', 'M2005110000123A', 'RCCM', MESSAGE_RCCM_INVALIDE, [false, true]],
    ['les deux : le NIU d’abord', 'M20', 'RCCM', MESSAGE_NIU_INVALIDE, [true, true]],
  ] as const)('%s : défaut sous le champ, rien d’enregistré', (_cas, niu, rccm, refus, invalides) => {
    const { enregistrerStructure, signalerErreur } = monter();
    fireEvent.change(champ('param-niu'), { target: { value: niu } });
    fireEvent.change(champ('param-rccm'), { target: { value: rccm } });
    const ids = ['param-niu', 'param-rccm'];
    expect(ids.map((id) => champ(id).getAttribute('aria-invalid'))).toEqual(invalides.map(String));
    ids.forEach((id, i) => {
      const decrit = champ(id).getAttribute('aria-describedby');
      expect(decrit).toBe(invalides[i] ? `erreur-${id}` : null);
      if (decrit) expect(document.getElementById(decrit)?.textContent).toBe(i === 0 ? MESSAGE_NIU_INVALIDE : MESSAGE_RCCM_INVALIDE);
    });
    fireEvent.click(screen.getByTestId('btn-sauver-structure'));
    expect(signalerErreur).toHaveBeenCalledWith(refus);
    expect(enregistrerStructure).not.toHaveBeenCalled();
  });

  it('bien formés : enregistrés rognés, les autres membres tels quels', () => {
    const { enregistrerStructure, signalerErreur } = monter();
    expect([champ('param-niu').maxLength, champ('param-rccm').maxLength]).toEqual([40, 60]);
    expect([champ('param-niu').placeholder, champ('param-rccm').placeholder]).toEqual(['ex. M2005110000123A', 'ex. CG-BZV-01-2020-B12-00123']);
    fireEvent.change(champ('param-nom-org'), { target: { value: 'Atelier Iroko' } });
    fireEvent.change(champ('param-niu'), { target: { value: ' M2005110000123A ' } });
    fireEvent.change(champ('param-rccm'), { target: { value: 'CG-BZV-01-2020-B12-00123  ' } });
    fireEvent.click(screen.getByTestId('btn-sauver-structure'));
    expect(signalerErreur).not.toHaveBeenCalled();
    expect(enregistrerStructure).toHaveBeenCalledWith(
      { ...STRUCTURE_DEFAUT, nomOrganisme: 'Atelier Iroko', niu: 'M2005110000123A', rccm: 'CG-BZV-01-2020-B12-00123' },
      MESSAGE_IDENTITE_ENREGISTREE,
    );
  });
});
