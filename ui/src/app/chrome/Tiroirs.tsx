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

// Entrées de modules, préfixe des identifiants d'essai propre à chaque tiroir.
function EntreesModules({ p, modules, prefixe }: { p: Commun; modules: readonly ConfigModule[]; prefixe: string }) {
  return modules.map((m) => (
    <Entree key={m.id} actif={actifModule(p, m)} icone={m.icone} testId={`${prefixe}-${m.id}`} onClick={() => p.ouvrirModule(m.id)}>
      {m.nom}
    </Entree>
  ));
}

function SectionOutils({ p }: { p: Commun }) {
  return (
    <Section titre="Administration & Outils">
      {p.outils.map((e) => (
        <Entree key={e.ecran} actif={p.ecran === e.ecran} icone={e.icone} testId={e.testId} onClick={() => p.ouvrirEcran(e.ecran, e.racine)}>
          {e.libelle}
        </Entree>
      ))}
    </Section>
  );
}

// Thème puis verrouillage (ou déconnexion d'un appareil collaborateur).
function EntreesSession({ p, prefixe, libelleVerrou }: { p: Commun; prefixe: string; libelleVerrou: string }) {
  return (
    <>
      <Entree
        actif={false}
        icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        testId={`${prefixe}-theme`}
        onClick={() => {
          p.basculerTheme();
          p.fermer();
        }}
      >
        {p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
      </Entree>
      <Entree actif={false} icone={p.secondaire ? 'deconnexion' : 'cadenas'} testId={`${prefixe}-verrouiller`} onClick={p.verrouiller}>
        {p.secondaire ? 'Déconnexion Wi-Fi' : libelleVerrou}
      </Entree>
    </>
  );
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
          <EntreesModules p={p} modules={p.modules} prefixe="drawer" />
        </Section>
        <SectionOutils p={p} />
        <Section titre="Session & Affichage">
          <EntreesSession p={p} prefixe="drawer" libelleVerrou="Verrouiller la session" />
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
          <EntreesModules p={p} modules={p.autresModules} prefixe="plus" />
        </Section>
        <SectionOutils p={p} />
        <Section titre="Affichage & Session">
          <EntreesSession p={p} prefixe="plus" libelleVerrou="Verrouiller" />
        </Section>
      </nav>
    </>
  );
}
