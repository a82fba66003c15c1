// Question « /api/wifi/info » posée à l'origine de la page pendant la détection d'un appareil
// collaborateur. Aucune erreur ne sort : la réponse est résumée pour la règle de détection.
export type ReponseInfoWifi =
  | { statut: 'echec' } // réseau en panne ou statut HTTP d'échec
  | { statut: 'non-json' }
  | { statut: 'json'; corps: unknown };

export async function interrogerInfoWifi(fetchFn: typeof fetch): Promise<ReponseInfoWifi> {
  try {
    const reponse = await fetchFn('/api/wifi/info', { headers: { Accept: 'application/json' }, cache: 'no-store' });
    if (!reponse.ok) return { statut: 'echec' };
    if (!(reponse.headers.get('content-type') ?? '').includes('application/json')) return { statut: 'non-json' };
    return { statut: 'json', corps: await reponse.json() };
  } catch {
    return { statut: 'echec' };
  }
}
