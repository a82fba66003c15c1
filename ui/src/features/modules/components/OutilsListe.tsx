// Outils de la liste : import et export CSV, orientation des listes, mode alignement, aperçu A4
// et fiche vierge. Sur téléphone ils sont repliés derrière « Outils » ; choisir un outil les
// replie de nouveau.
import { useId, useRef, type ReactNode } from 'react';
import type { Orientation } from '@/shared/orientation/orientations';
import { SelecteurOrientation } from '@/shared/orientation/SelecteurOrientation';
import { Icone } from '@/shared/icone/Icone';

export interface ProprietesOutilsListe {
  moduleId: string;
  telephone: boolean;
  ouverts: boolean;
  surBasculer(): void;
  peutEcrire: boolean;
  nombreVisibles: number;
  orientationListe: Orientation;
  surOrientation(o: Orientation): void;
  nombreReglages: number;
  modeAlignement: boolean;
  surAlignement(): void;
  surImporter(fichier: File): void;
  surExporter(): void;
  importEnCours: boolean;
  surApercu(): void;
  surFicheVierge(): void;
}

// Pourquoi une action est indisponible : dit au survol (title) et aux lecteurs d'écran.
export const RAISON_AUCUNE_LIGNE = 'Aucune ligne visible : élargissez la recherche ou les filtres.';

// Attributs d'une action désactivée : l'infobulle et une description accessible du même texte
// (un bouton désactivé ne prend pas le focus, la description reste lue dans le parcours).
function indisponible(id: string, raison: string | undefined) {
  return raison === undefined ? {} : { title: raison, 'aria-describedby': id };
}

const SECONDAIRE = 'bouton bouton--secondaire';

export function OutilsListe(p: ProprietesOutilsListe) {
  const fichier = useRef<HTMLInputElement>(null);
  const base = useId();
  const raisons = {
    export: p.nombreVisibles === 0 ? RAISON_AUCUNE_LIGNE : undefined,
    apercu: p.nombreVisibles === 0 ? RAISON_AUCUNE_LIGNE : undefined,
  };
  // Sur téléphone, un outil choisi replie le tiroir.
  const puis = (action: () => void) => () => {
    if (p.telephone && p.ouverts) p.surBasculer();
    action();
  };

  const outils: ReactNode = (
    <>
      {p.peutEcrire && (
        <>
          <button
            type="button"
            className={SECONDAIRE}
            data-testid={`csv-import-${p.moduleId}`}
            disabled={p.importEnCours}
            onClick={() => fichier.current?.click()}
          >
            <Icone nom="importer" taille={16} />
            Importer CSV
          </button>
          <input
            ref={fichier}
            className="outils-liste__fichier"
            type="file"
            accept=".csv,text/csv"
            tabIndex={-1}
            aria-hidden="true"
            onChange={(e) => {
              const choisi = e.target.files?.[0];
              // Remis à zéro : le même fichier peut être choisi deux fois de suite.
              e.target.value = '';
              if (!choisi) return;
              if (p.telephone && p.ouverts) p.surBasculer();
              p.surImporter(choisi);
            }}
          />
        </>
      )}
      <button
        type="button"
        className={SECONDAIRE}
        data-testid={`csv-export-${p.moduleId}`}
        disabled={raisons.export !== undefined}
        {...indisponible(`${base}-export`, raisons.export)}
        onClick={puis(p.surExporter)}
      >
        <Icone nom="exporter" taille={16} />
        CSV
      </button>
      <SelecteurOrientation
        prefixe="orientation-liste"
        sorte="liste"
        valeur={p.orientationListe}
        complet
        surChoix={(o) => puis(() => p.surOrientation(o))()}
      />
      <button
        type="button"
        className={p.modeAlignement ? `${SECONDAIRE} bouton--actif` : SECONDAIRE}
        data-testid={`alignement-cellules-${p.moduleId}`}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        aria-pressed={p.modeAlignement}
        onClick={puis(p.surAlignement)}
      >
        Alignement{p.nombreReglages !== 0 ? ` (${p.nombreReglages})` : ''}
      </button>
      <button
        type="button"
        className={SECONDAIRE}
        data-testid={`apercu-${p.moduleId}`}
        disabled={raisons.apercu !== undefined}
        {...indisponible(`${base}-apercu`, raisons.apercu)}
        onClick={puis(p.surApercu)}
      >
        <Icone nom="apercu" taille={16} />
        Aperçu
      </button>
      <button
        type="button"
        className={SECONDAIRE}
        data-testid={`fiche-vierge-${p.moduleId}`}
        onClick={puis(p.surFicheVierge)}
      >
        <Icone nom="document" taille={16} />
        Fiche vierge
      </button>
      {(['export', 'apercu'] as const).map(
        (k) =>
          raisons[k] !== undefined && (
            <span key={k} id={`${base}-${k}`} hidden>
              {raisons[k]}
            </span>
          ),
      )}
    </>
  );

  if (!p.telephone) return <div className="outils-liste">{outils}</div>;
  return (
    <div className="outils-liste outils-liste--telephone">
      <button type="button" className={SECONDAIRE} data-testid="btn-outils-mobile" aria-expanded={p.ouverts} onClick={p.surBasculer}>
        Outils {p.ouverts ? '▴' : '▾'}
      </button>
      {p.ouverts && <div className="tiroir-outils">{outils}</div>}
    </div>
  );
}
