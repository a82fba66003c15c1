// Barre latérale (tablette et bureau), barre du bas (téléphone) et barre contextuelle des écrans.
import type { EntreeMenu } from '@/app/navigation/menus';
import type { CodeEcran, DefinitionEcran } from '@/app/navigation/table-ecrans';
import { Icone } from '@/shared/icone/Icone';
import type { ConfigModule } from '@/shared/modules/types';

interface ProprietesBarreLaterale {
  ecran: CodeEcran;
  moduleId: string;
  modules: readonly ConfigModule[];
  outils: readonly EntreeMenu[];
  nomsComplets: boolean; // dès 1024 px
  ouvrirModule: (id: string) => void;
  ouvrirEcran: (ecran: CodeEcran) => void;
}

function BoutonNav({ actif, icone, libelle, titre, testId, onClick }: { actif: boolean; icone: string; libelle: string; titre?: string; testId: string; onClick: () => void }) {
  return (
    <li>
      <button
        type="button"
        className={actif ? 'bouton-nav actif' : 'bouton-nav'}
        aria-current={actif ? 'page' : undefined}
        title={titre ?? libelle}
        data-testid={testId}
        onClick={onClick}
      >
        <Icone nom={icone} taille={22} />
        <span className="bouton-nav__libelle">{libelle}</span>
      </button>
    </li>
  );
}

export function BarreLaterale(p: ProprietesBarreLaterale) {
  return (
    <nav className="barre-laterale" aria-label="Navigation principale">
      <ul>
        <BoutonNav actif={p.ecran === 'accueil'} icone="accueil" libelle="Accueil" testId="nav-accueil" onClick={() => p.ouvrirEcran('accueil')} />
        {p.modules.map((m) => (
          <BoutonNav
            key={m.id}
            actif={p.ecran === 'module' && p.moduleId === m.id}
            icone={m.icone}
            libelle={p.nomsComplets ? m.nom : (m.nomCourt ?? m.nom)}
            titre={m.nom}
            testId={`nav-${m.id}`}
            onClick={() => p.ouvrirModule(m.id)}
          />
        ))}
      </ul>
      <ul className="barre-laterale__outils">
        {p.outils.map((e) => (
          <BoutonNav key={e.ecran} actif={p.ecran === e.ecran} icone={e.icone} libelle={e.libelle} testId={e.testId} onClick={() => p.ouvrirEcran(e.ecran)} />
        ))}
      </ul>
    </nav>
  );
}

interface ProprietesBarreBas {
  ecran: CodeEcran;
  moduleId: string;
  premiersModules: readonly ConfigModule[];
  plusOuvert: boolean;
  ouvrirModule: (id: string) => void;
  basculerPlus: () => void;
}

export function BarreNavigationBas(p: ProprietesBarreBas) {
  return (
    <nav className="barre-navigation-bas" data-testid="barre-navigation-bas" aria-label="Navigation mobile">
      {p.premiersModules.map((m) => {
        const actif = p.ecran === 'module' && p.moduleId === m.id;
        return (
          <button
            key={m.id}
            type="button"
            className={actif ? 'bouton-bas actif' : 'bouton-bas'}
            aria-current={actif ? 'page' : undefined}
            data-testid={`bas-${m.id}`}
            onClick={() => p.ouvrirModule(m.id)}
          >
            <Icone nom={m.icone} taille={22} />
            <span>{m.nomCourt ?? m.nom}</span>
          </button>
        );
      })}
      <button
        type="button"
        className={p.plusOuvert ? 'bouton-bas actif' : 'bouton-bas'}
        data-testid="btn-nav-plus"
        aria-expanded={p.plusOuvert}
        onClick={p.basculerPlus}
      >
        <Icone nom="bouton-plus" taille={22} />
        <span>Plus</span>
      </button>
    </nav>
  );
}

export function BarreContextuelle({ definition, retour, accueil }: { definition: DefinitionEcran; retour: () => void; accueil: () => void }) {
  return (
    <div className="barre-contextuelle" data-testid="barre-contextuelle-ecran">
      <button type="button" className="bouton-contextuel" data-testid="btn-retour-contextuel" onClick={retour}>
        <Icone nom="chevron-gauche" taille={18} />
        <span>Retour</span>
      </button>
      <span className="barre-contextuelle__titre">{definition.titreDefaut}</span>
      {definition.afficherBoutonAccueil ? (
        <button type="button" className="bouton-contextuel" data-testid="btn-accueil-contextuel" onClick={accueil}>
          <Icone nom="accueil" taille={18} />
          <span>Accueil</span>
        </button>
      ) : (
        <span className="bouton-contextuel bouton-contextuel--vide" aria-hidden="true" />
      )}
    </div>
  );
}
