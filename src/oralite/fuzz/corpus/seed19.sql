SELECT DISTINCT /*PRG #314*/
X.*
,X.codigo_almoxarifado||' - '||substr(velda_mat.descricao_almoxarifado(X.codigo_almoxarifado), 1, 40) ALMOXARIFADO
, USER usuario
FROM(
SELECT recepcao_produto.ID_RECEPCAO_PRODUTO
, '('||empresa.CODIGO_EMPRESA||') '||empresa.razao_social EMPRESA
, DECODE(recepcao_produto.tipo_recepcao, 'E', 'Entrada Produtos', 'D', 'Devolução', 'M', 'Entrada Materiais') TIPO_RECEPCAO
, entidade.codigo_entidade||' - '||entidade.nome ENTIDADE
, pedido.NUMERO_PEDIDO
, recepcao_produto.placa_veiculo
, recepcao_produto.sequencial_transportadora ||' - '|| transportadora.razao_social transportadora
, velda.retira_enter_final(substr(recepcao_produto.observacao,1,500)) OBSERVACAO
, recepcao_produto.NUMERO_NOTA_ENTRADA
, recepcao_produto.SERIE
, recepcao_produto.ano_ordem_compra||'-'||recepcao_produto.numero_ordem_compra ORDEM_COMPRA
, recepcao_produto.DATA_RECEPCAO
, recepcao_produto.codigo_motivo_devolucao_venda||' - '||motivo_devolucao_venda.descricao MOTIVO_DEVOLUCAO
, recepcao_produto.codigo_almoxarifado
, produto.codigo_produto||' - '||produto.descricao PRODUTO
, produto.SEQUENCIAL_PRODUTO
, produto.ESPECIE_VOLUME
, produto.CODIGO_UNIDADE_MEDIDA
FROM velda_ven.item_recepcao_produto
, velda_ven.pedido
, velda_ven.entidade
, velda_ven.produto
, velda_ven.transportadora
, velda_ven.motivo_devolucao_venda
, velda_fis.empresa
, velda_ven.recepcao_produto
WHERE recepcao_produto.id_entidade                   = entidade.id_entidade
AND recepcao_produto.codigo_motivo_devolucao_venda = motivo_devolucao_venda.codigo_motivo_devolucao_venda(+)
AND recepcao_produto.sequencial_pedido             = pedido.sequencial_pedido(+)
AND recepcao_produto.codigo_empresa                = empresa.codigo_empresa
AND recepcao_produto.ID_RECEPCAO_PRODUTO           = :ID_RECEPCAO_PRODUTO
AND recepcao_produto.ID_RECEPCAO_PRODUTO           = item_recepcao_produto.ID_RECEPCAO_PRODUTO
AND item_recepcao_produto.sequencial_produto       = produto.sequencial_produto
AND recepcao_produto.sequencial_transportadora     = transportadora.sequencial_transportadora(+)
UNION ALL
SELECT recepcao_produto.ID_RECEPCAO_PRODUTO
, ' ' ESPECIE_VOLUME
, material.CODIGO_UNIDADE_MEDIDA
FROM velda_ven.item_recepcao_material
, velda_ven.pedido
, velda_ven.entidade
, velda_mat.material
, velda_ven.transportadora
, velda_ven.motivo_devolucao_venda
, velda_fis.empresa
, velda_ven.recepcao_produto
WHERE recepcao_produto.id_entidade                   = entidade.id_entidade
AND recepcao_produto.codigo_motivo_devolucao_venda = motivo_devolucao_venda.codigo_motivo_devolucao_venda(+)
AND recepcao_produto.sequencial_pedido             = pedido.sequencial_pedido(+)
AND recepcao_produto.codigo_empresa                = empresa.codigo_empresa
AND recepcao_produto.ID_RECEPCAO_PRODUTO           = :ID_RECEPCAO_PRODUTO
AND recepcao_produto.ID_RECEPCAO_PRODUTO           = item_recepcao_material.ID_RECEPCAO_PRODUTO
AND item_recepcao_material.codigo_material         = material.codigo_material
AND recepcao_produto.sequencial_transportadora     = transportadora.sequencial_transportadora(+)
) X