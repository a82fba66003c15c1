// Outils des essais de l'écran de module : magasin de fiches en mémoire qui se comporte comme le
// cœur, horloge fixe, rendu de l'écran.
import { render } from '@testing-library/react';
import { vi } from 'vitest';
import type { ConfigModule } from '@/shared/modules/types';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import { stockageMemoire } from '@/shared/stockage/stockage';
import { EcranModule, type ProprietesEcranModule } from '@/features/modules/components/EcranModule';

export { magasinMemoire, type MagasinMemoire } from '@/shared/donnees/magasin-memoire';

// 14 mars 2026, 10 h, heure locale de la machine d'essai.
export const MAINTENANT = new Date(2026, 2, 14, 10, 0, 0, 0);

export function rendreEcran(module: ConfigModule, props: Partial<ProprietesEcranModule> = {}) {
  const stockage = props.stockage ?? stockageMemoire();
  const acces = props.acces ?? magasinMemoire();
  const rappels = {
    surVueChangee: vi.fn(),
    surFormulaireModifie: vi.fn(),
    surDonneesChangees: vi.fn(),
    surEntrainement: vi.fn(),
  };
  const complet: ProprietesEcranModule = {
    module,
    role: 'proprietaire',
    devise: 'FCFA',
    modeFormation: false,
    maintenant: () => MAINTENANT,
    ...rappels,
    ...props,
    stockage,
    acces,
  };
  const rendu = render(<EcranModule {...complet} />);
  return { ...rendu, stockage, acces, rappels, props: complet, rerendre: (p: Partial<ProprietesEcranModule>) => rendu.rerender(<EcranModule {...complet} {...p} />) };
}
