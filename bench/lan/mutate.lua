-- Changements mêlés pour /api/wifi/mutate : créations, mises à jour de fiches partagées entre
-- les connexions, suppressions, et une requête sur dix qui rejoue le changement précédent
-- (réponse « idempotent » attendue). Note chaque changement accepté (révision rendue, et
-- op_uuid pour un upsert) dans $SORTIE/acceptes-<fil>.txt pour vérifier ensuite que la file
-- du serveur les contient chacun une fois.
local fils = {}

function setup(thread)
  table.insert(fils, thread)
  thread:set("id", #fils)
end

function init(args)
  jeton = os.getenv("JETON")
  n = 0
  acceptes = 0
  idempotents = 0
  refus = 0
  dernier = nil
  journal = io.open(string.format("%s/acceptes-%d.txt", os.getenv("SORTIE"), id), "w")
  journal:setvbuf("no")
end

function request()
  n = n + 1
  local corps
  if dernier ~= nil and n % 10 == 0 then
    corps = dernier
  else
    local op = string.format("banc-%d-%d", id, n)
    local k = n % 20
    if k == 7 then
      corps = string.format('{"op_uuid":"%s","type":"delete","table":"commandes","id":"fiche-%d-%d"}', op, id, n - 4)
    elseif k < 6 then
      corps = string.format('{"op_uuid":"%s","type":"upsert","table":"commandes","cree_le":"x",' ..
        '"record":{"id":"fiche-%d-%d","client":"Banc","montant_total":%d,"statut":"devis"}}', op, id, n, n)
    else
      corps = string.format('{"op_uuid":"%s","type":"upsert","table":"commandes",' ..
        '"record":{"id":"partagee-%d","client":"Partagée","montant_total":%d,"statut":"livree"}}', op, n % 50, n)
    end
    dernier = corps
  end
  return wrk.format("POST", "/api/wifi/mutate",
    { ["Authorization"] = "Bearer " .. jeton, ["Content-Type"] = "application/json" }, corps)
end

function response(status, headers, body)
  if status == 200 then
    if string.find(body, '"idempotent":true', 1, true) then
      idempotents = idempotents + 1
    else
      acceptes = acceptes + 1
      local revision = string.match(body, '"revision":(%d+)')
      local op = string.match(body, '"op_uuid":"([^"]+)"') or "-"
      journal:write(revision, " ", op, "\n")
    end
  else
    refus = refus + 1
  end
end

function done(summary, latency, requests)
  local a, i, r = 0, 0, 0
  for _, t in ipairs(fils) do
    a = a + t:get("acceptes")
    i = i + t:get("idempotents")
    r = r + t:get("refus")
  end
  io.write(string.format("ACCEPTES %d\nIDEMPOTENTS %d\nREFUS %d\n", a, i, r))
end
