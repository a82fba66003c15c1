// État de l'écran de formation : résultats de l'apprenant, fiches d'entraînement par module,
// message, évaluation ouverte et aperçu d'un titre. Tout vit tant que l'écran est montré.
import { useCallback, useEffect, useState } from 'react';
import type { AccesFormation } from '@/features/formation/api/acces-formation';
import {
  corriger,
  messageTentative,
  resultatsDeLApprenant,
  type ResultatGarde,
} from '@/features/formation/domain/notation';
import { questionsEvaluation } from '@/features/formation/domain/questions';
import { demandeCertificat, demandeDiplome, type DemandeTitre } from '@/features/formation/domain/titre';
import type { ConfigModule } from '@/shared/modules/types';
import { formaterDateJJMMAAAA } from '@/shared/modules/generateurs';

export interface EvaluationOuverte {
  module: ConfigModule;
  reponses: Readonly<Record<string, number>>;
}

export function dateDuJour(maintenant: Date): string {
  return formaterDateJJMMAAAA(maintenant.getFullYear(), maintenant.getMonth() + 1, maintenant.getDate());
}

export function useFormation(acces: AccesFormation, modules: readonly ConfigModule[], apprenant: string, horloge: () => Date) {
  const [resultats, setResultats] = useState<ReadonlyMap<string, ResultatGarde>>(new Map());
  const [fichesFormation, setFichesFormation] = useState<Readonly<Record<string, number>>>({});
  const [message, setMessage] = useState('');
  const [evaluation, setEvaluation] = useState<EvaluationOuverte | null>(null);
  const [apercu, setApercu] = useState<DemandeTitre | null>(null);
  const [occupe, setOccupe] = useState(false);

  useEffect(() => {
    let actif = true;
    void acces.lireResultats().then((r) => {
      if (!actif) return;
      if (r.ok) setResultats(resultatsDeLApprenant(r.valeur, apprenant));
      else setMessage(r.message);
    });
    void Promise.all(modules.map(async (m) => [m.table, await acces.compterFichesFormation(m.table)] as const)).then((lus) => {
      if (!actif) return;
      const comptes: Record<string, number> = {};
      for (const [table, r] of lus) comptes[table] = r.ok ? r.valeur : 0;
      setFichesFormation(comptes);
    });
    return () => {
      actif = false;
    };
  }, [acces, modules, apprenant]);

  const ouvrirEvaluation = useCallback((module: ConfigModule) => {
    setEvaluation({ module, reponses: {} });
    setMessage('');
  }, []);

  const repondre = useCallback((questionId: string, option: number) => {
    setEvaluation((e) => (e ? { ...e, reponses: { ...e.reponses, [questionId]: option } } : e));
  }, []);

  const annulerEvaluation = useCallback(() => setEvaluation(null), []);

  async function soumettre() {
    if (!evaluation || occupe) return;
    const { module, reponses } = evaluation;
    const correction = corriger(questionsEvaluation(module), reponses);
    if (!correction.complete) {
      setMessage(correction.message);
      return;
    }
    const maintenant = horloge();
    setOccupe(true);
    const r = await acces.enregistrerTentative({
      apprenant,
      moduleId: module.id,
      note: correction.note,
      aujourdhui: dateDuJour(maintenant),
      maintenantMs: maintenant.getTime(),
    });
    setOccupe(false);
    if (!r.ok) {
      setMessage(r.message);
      return;
    }
    setResultats((avant) => {
      const apres = new Map(avant);
      const garde = resultatsDeLApprenant([r.valeur], apprenant).get(module.id);
      if (garde) apres.set(module.id, garde);
      return apres;
    });
    setMessage(messageTentative(module.nom, correction.note, correction.bonnes));
    setEvaluation(null);
  }

  const ouvrirCertificat = (module: ConfigModule) =>
    setApercu(demandeCertificat(apprenant, module, resultats.get(module.id) ?? {}, dateDuJour(horloge())));

  const ouvrirDiplome = () => {
    const maintenant = horloge();
    setApercu(demandeDiplome(apprenant, dateDuJour(maintenant), maintenant.getTime()));
  };

  async function telecharger() {
    if (!apercu || occupe) return;
    setOccupe(true);
    const issue = await acces.telechargerTitre(apercu);
    setOccupe(false);
    setMessage((issue.ok ? issue.valeur.message : issue.message) || 'Titre PDF généré.');
  }

  return {
    resultats,
    fichesFormation,
    message,
    effacerMessage: () => setMessage(''),
    evaluation,
    ouvrirEvaluation,
    repondre,
    annulerEvaluation,
    soumettre,
    apercu,
    ouvrirCertificat,
    ouvrirDiplome,
    fermerApercu: () => setApercu(null),
    telecharger,
    occupe,
  };
}
