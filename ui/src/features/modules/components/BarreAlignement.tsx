// Barre du mode alignement (tableau large seulement) : cible, portée, alignements horizontal et
// vertical, marges, réinitialisation. Le bouton du choix en cours est mis en évidence.
import type { AlignementEffectif, AlignementHorizontal, AlignementVertical, Densite } from '@/features/modules/preferences/reglages-alignement';

export type Portee = 'cellule' | 'colonne';

export interface ProprietesBarreAlignement {
  texteCible: string;
  portee: Portee;
  courant: AlignementEffectif;
  surPortee(portee: Portee): void;
  surHorizontal(h: AlignementHorizontal): void;
  surVertical(v: AlignementVertical): void;
  surMarges(pad: Densite): void;
  surReinitialiser(): void;
}

const HORIZONTAUX: readonly [AlignementHorizontal, string][] = [
  ['left', 'Gauche'],
  ['center', 'Centré'],
  ['right', 'Droite'],
];
const VERTICAUX: readonly [AlignementVertical, string][] = [
  ['top', 'Haut'],
  ['middle', 'Milieu'],
  ['bottom', 'Bas'],
];
const MARGES: readonly [Densite, string][] = [
  ['compact', 'Compact'],
  ['normal', 'Normal'],
  ['confort', 'Confort'],
];

function Choix({ actif, testId, libelle, surClic }: { actif: boolean; testId: string; libelle: string; surClic(): void }) {
  return (
    <button
      type="button"
      className={actif ? 'bouton bouton--petit bouton--secondaire bouton--actif' : 'bouton bouton--petit bouton--secondaire'}
      data-testid={testId}
      aria-pressed={actif}
      onClick={surClic}
    >
      {libelle}
    </button>
  );
}

export function BarreAlignement(p: ProprietesBarreAlignement) {
  return (
    <div
      className="barre-alignement"
      role="toolbar"
      data-testid="barre-alignement-cellules"
      aria-label="Alignement et espacement des cellules du tableau"
    >
      <span className="barre-alignement__cible" data-testid="align-cible-label">
        {p.texteCible}
      </span>
      <span className="barre-alignement__groupe">
        <span>Portée</span>
        <Choix actif={p.portee === 'cellule'} testId="align-portee-cellule" libelle="Cellule" surClic={() => p.surPortee('cellule')} />
        <Choix actif={p.portee === 'colonne'} testId="align-portee-colonne" libelle="Colonne" surClic={() => p.surPortee('colonne')} />
      </span>
      <span className="barre-alignement__groupe">
        <span>Horizontal</span>
        {HORIZONTAUX.map(([h, libelle]) => (
          <Choix key={h} actif={p.courant.h === h} testId={`align-h-${h}`} libelle={libelle} surClic={() => p.surHorizontal(h)} />
        ))}
      </span>
      <span className="barre-alignement__groupe">
        <span>Vertical</span>
        {VERTICAUX.map(([v, libelle]) => (
          <Choix key={v} actif={p.courant.v === v} testId={`align-v-${v}`} libelle={libelle} surClic={() => p.surVertical(v)} />
        ))}
      </span>
      <span className="barre-alignement__groupe">
        <span>Marges</span>
        {MARGES.map(([pad, libelle]) => (
          <Choix key={pad} actif={p.courant.pad === pad} testId={`align-pad-${pad}`} libelle={libelle} surClic={() => p.surMarges(pad)} />
        ))}
      </span>
      <button type="button" className="bouton bouton--petit bouton--secondaire" data-testid="align-reset" onClick={p.surReinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
