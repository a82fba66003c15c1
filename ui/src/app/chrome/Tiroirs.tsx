// Les deux tiroirs de navigation : celui des modules (menu principal) et « Plus » (téléphone).
import type { ReactNode } from 'react';
import type { EntreeMenu } from '@/app/navigation/menus';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { Theme } from '@/shared/affichage/theme';
import { Icone } from '@/shared/icone/Icone';
import type { ConfigModule } from '@/shared/modules/types';

interface Commun {
  ecran: CodeEcran;
  moduleId: string;
  theme: Theme;
  secondaire: boolean;
  outils: readonly EntreeMenu[];
  fermer: () => void;
  ouvrirModule: (id: string) => void;
  ouvrirEcran: (ecran: CodeEcran, racine?: boolean) => void;
  basculerTheme: () => void;
  verrouiller: () => void;
}

function Entree({ actif, icone, children, testId, onClick }: { actif: boolean; icone: string; children: ReactNode; testId?: string; onClick: () => void }) {
  return (
    <li>
      <button
        type="button"
        className={actif ? 'entree-tiroir actif' : 'entree-tiroir'}
        aria-current={actif ? 'page' : undefined}
        data-testid={testId}
        onClick={onClick}
      >
        <Icone nom={icone} />
        <span>{children}</span>
      </button>
    </li>
  );
}

function Section({ titre, children }: { titre: string; children: ReactNode }) {
  return (
    <section className="section-tiroir">
      <h2>{titre}</h2>
      <ul>{children}</ul>
    </section>
  );
}

function actifModule(p: Commun, m: ConfigModule) {
  return p.ecran === 'module' && p.moduleId === m.id;
}

export function TiroirModules(p: Commun & { modules: readonly ConfigModule[] }) {
  return (
    <>
      <div className="voile-tiroir" onClick={p.fermer} aria-hidden="true" />
      <nav className="tiroir tiroir--modules" data-testid="drawer-modules" aria-label="Menu principal">
        <Section titre="Navigation">
          <Entree actif={p.ecran === 'accueil'} icone="dashboard" testId="drawer-accueil" onClick={() => p.ouvrirEcran('accueil', true)}>
            Tableau de bord
          </Entree>
        </Section>
        <Section titre="Modules métier">
          {p.modules.map((m) => (
            <Entree key={m.id} actif={actifModule(p, m)} icone={m.icone} testId={`drawer-${m.id}`} onClick={() => p.ouvrirModule(m.id)}>
              {m.nom}
            </Entree>
          ))}
        </Section>
        <Section titre="Administration & Outils">
          {p.outils.map((e) => (
            <Entree key={e.ecran} actif={p.ecran === e.ecran} icone={e.icone} testId={e.testId} onClick={() => p.ouvrirEcran(e.ecran, e.racine)}>
              {e.libelle}
            </Entree>
          ))}
        </Section>
        <Section titre="Session & Affichage">
          <Entree
            actif={false}
            icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
            testId="drawer-theme"
            onClick={() => {
              p.basculerTheme();
              p.fermer();
            }}
          >
            {p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
          </Entree>
          <Entree actif={false} icone={p.secondaire ? 'deconnexion' : 'cadenas'} testId="drawer-verrouiller" onClick={p.verrouiller}>
            {p.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller la session'}
          </Entree>
        </Section>
      </nav>
    </>
  );
}

export function TiroirPlus(p: Commun & { autresModules: readonly ConfigModule[] }) {
  return (
    <>
      <div className="voile-tiroir" onClick={p.fermer} aria-hidden="true" />
      <nav className="tiroir tiroir--plus" data-testid="drawer-plus" aria-label="Menu Plus">
        <Section titre="Autres modules">
          {p.autresModules.map((m) => (
            <Entree key={m.id} actif={actifModule(p, m)} icone={m.icone} testId={`plus-${m.id}`} onClick={() => p.ouvrirModule(m.id)}>
              {m.nom}
            </Entree>
          ))}
        </Section>
        <Section titre="Administration & Outils">
          {p.outils.map((e) => (
            <Entree key={e.ecran} actif={p.ecran === e.ecran} icone={e.icone} testId={e.testId} onClick={() => p.ouvrirEcran(e.ecran, e.racine)}>
              {e.libelle}
            </Entree>
          ))}
        </Section>
        <Section titre="Affichage & Session">
          <Entree
            actif={false}
            icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
            testId="plus-theme"
            onClick={() => {
              p.basculerTheme();
              p.fermer();
            }}
          >
            {p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
          </Entree>
          <Entree actif={false} icone={p.secondaire ? 'deconnexion' : 'cadenas'} testId="plus-verrouiller" onClick={p.verrouiller}>
            {p.secondaire ? 'Déconnexion Wi-Fi' : 'Verrouiller'}
          </Entree>
        </Section>
      </nav>
    </>
  );
}
