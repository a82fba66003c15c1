// Vue formulaire de l'écran de module : carte « Enregistrer — … » ou « Modifier — … », champs
// dans l'ordre de définition disposés en rangées (écran large) ou par paires (téléphone),
// boutons « Annuler » et « Enregistrer » / « Mettre à jour ». La validation du navigateur est
// coupée : c'est l'écran qui vérifie.
import { useMemo, type FormEvent } from 'react';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { disposerFormulaire } from '@/features/modules/domain/disposition-formulaire';
import { lignesTelephone } from '@/features/modules/domain/paires-telephone';
import { ChampFormulaire } from '@/features/modules/components/ChampFormulaire';

export interface ProprietesVueFormulaire {
  module: ConfigModule;
  creation: boolean;
  formation: boolean;
  // Valeurs calculées : celles qui sont montrées.
  valeurs: Readonly<Record<string, unknown>>;
  erreurs: Readonly<Record<string, string>>;
  devise: string;
  paysCode: string;
  telephone: boolean;
  enCours: boolean;
  surChangement(cle: string, valeur: unknown): void;
  surEnregistrer(): void;
  surQuitter(): void;
  surEntrainement(): void;
  maintenant: () => Date;
}

export function VueFormulaire(p: ProprietesVueFormulaire) {
  const { module, devise, telephone } = p;
  const rangees = useMemo(() => disposerFormulaire(module.champs), [module]);
  const lignes = useMemo(() => lignesTelephone(module.champs, devise), [module, devise]);

  const champ = (c: ChampModule) => (
    <ChampFormulaire
      champ={c}
      valeur={p.valeurs[c.cle]}
      erreur={p.erreurs[c.cle]}
      devise={devise}
      paysCode={p.paysCode}
      telephone={telephone}
      surChangement={p.surChangement}
      maintenant={p.maintenant}
    />
  );

  function soumettre(e: FormEvent) {
    e.preventDefault();
    if (!p.enCours) p.surEnregistrer();
  }

  return (
    <section className="carte formulaire-module" aria-labelledby={`titre-formulaire-${module.id}`}>
      <header className="formulaire-module__tete">
        <h2 id={`titre-formulaire-${module.id}`}>
          {p.creation ? 'Enregistrer' : 'Modifier'} — {module.objetCentral}
        </h2>
        {p.creation && !p.formation && (
          <button type="button" className="bouton bouton--secondaire" onClick={p.surEntrainement}>
            S'entraîner sur ce formulaire
          </button>
        )}
      </header>
      <form className="formulaire-module__corps" noValidate onSubmit={soumettre}>
        {telephone
          ? lignes.map((ligne) => (
              <div key={ligne[0].cle} className={ligne.length === 2 ? 'rangee-tel rangee-tel--paire' : 'rangee-tel'}>
                {ligne.map((c) => (
                  <div key={c.cle} className="rangee-tel__cellule">
                    {champ(c)}
                  </div>
                ))}
              </div>
            ))
          : rangees.map((rangee) => (
              <div
                key={rangee[0]?.champ.cle}
                className="rangee-formulaire"
                style={{ gridTemplateColumns: rangee.map((d) => `minmax(0, ${d.largeur}fr)`).join(' ') }}
              >
                {rangee.map((d) => (
                  <div key={d.champ.cle} className={`rangee-formulaire__cellule profil-${d.profil}`}>
                    {champ(d.champ)}
                  </div>
                ))}
              </div>
            ))}
        <div className="formulaire-module__actions">
          <button type="button" className="bouton bouton--secondaire" onClick={p.surQuitter}>
            Annuler
          </button>
          <button type="submit" className="bouton bouton--primaire" data-testid="bouton-enregistrer" disabled={p.enCours}>
            {p.creation ? 'Enregistrer' : 'Mettre à jour'}
          </button>
        </div>
      </form>
    </section>
  );
}
