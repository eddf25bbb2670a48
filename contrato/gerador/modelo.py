"""Reading and checking of the contract descriptions."""
import re

IDENT = r"[A-Za-z_][A-Za-z0-9_]*"

# Built-in kinds: description name (any letter case) -> runtime kind.
EMBUTIDOS = {
    "integer": "Integer",
    "int64": "Int64",
    "double": "Double",
    "tdatetime": "DateTime",
    "datetime": "DateTime",
    "string": "String",
    "ansistring": "String",
    "widestring": "WideString",
    "utf8string": "Utf8String",
    "bytes": "Bytes",
    "boolean": "Boolean",
    "variant": "Variant",
}
# Element kinds an array may hold besides structs and enumerations.
ELEMENTOS_SIMPLES = {"Integer", "Int64", "Double", "DateTime", "String", "WideString", "Utf8String",
                     "Boolean", "Variant"}

# C++ words that cannot name a member; such fields get a trailing "_" in C++ only.
PALAVRAS_CPP = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq""".split())
# Members every generated class has; a field may not take these names.
RESERVADOS = {"Assign", "ReadComplex", "WriteComplex", "ClassInfo", "StaticClassInfo", "ClassName"}


class ErroDescricao(Exception):
    def __init__(self, arquivo, linha, texto):
        super().__init__(f"{arquivo}:{linha}: error: {texto}")


class Local:
    def __init__(self, arquivo, linha):
        self.arquivo, self.linha = arquivo, linha

    def erro(self, texto):
        return ErroDescricao(self.arquivo, self.linha, texto)


class Enum:
    def __init__(self, nome, local):
        self.nome, self.local, self.valores = nome, local, []


class Campo:
    def __init__(self, nome, tipo_texto, local):
        self.nome, self.tipo_texto, self.local = nome, tipo_texto, local
        self.tipo = None  # resolved: Tipo


class Struct:
    def __init__(self, nome, pai_texto, local):
        self.nome, self.pai_texto, self.local = nome, pai_texto, local
        self.campos = []
        self.pai = None  # resolved Struct
        # Names of the own fields in the order WriteComplex writes them, when it differs from the
        # declared order ('write order A, B, ...' lines); reading keeps the declared order.
        self.ordem_escrita = []
        self.local_ordem = None


class Array:
    def __init__(self, nome, elem_texto, local):
        self.nome, self.elem_texto, self.local = nome, elem_texto, local
        self.elem = None  # resolved Tipo


class Bloco:
    """service / eventsink: its lines are read into operations by _ler_bloco (remote parts)."""

    def __init__(self, genero, nome, local, pai=None):
        self.genero, self.nome, self.local, self.linhas = genero, nome, local, []
        self.pai = pai  # ancestor service name (not a contract type): "DataAbstractService"
        self.guid = None
        self.sem_sessao = False
        self.operacoes = []


class Parametro:
    def __init__(self, direcao, nome, tipo_texto, local):
        self.direcao, self.nome, self.tipo_texto, self.local = direcao, nome, tipo_texto, local
        self.tipo = None


class Operacao:
    def __init__(self, nome, parametros, resultado_texto, abre_sessao, local):
        self.nome, self.parametros, self.local = nome, parametros, local
        self.resultado_texto, self.abre_sessao = resultado_texto, abre_sessao
        self.resultado = None  # resolved Tipo or None (procedure)


class Tipo:
    """A resolved type: kind is a runtime kind or "Enum"/"Struct"/"Array"; decl is the Enum,
    Struct or Array declaration for those."""

    def __init__(self, kind, decl=None, unidade=None):
        self.kind, self.decl, self.unidade = kind, decl, unidade


class Unidade:
    def __init__(self, nome):
        self.nome = nome
        self.opcoes = []  # (name, value, local)
        self.imports = []  # (name, local)
        self.tipos = {}  # name -> Enum/Struct/Array
        self.ordem = []  # declarations in order
        self.blocos = []
        self.excecoes = []  # (name, local)
        self.arquivos = []
        self.referencia = True


def _limpar(linha):
    i = linha.find("#")
    if i >= 0:
        linha = linha[:i]
    return linha.strip()


def _ler_arquivo(caminho, unidades, referencia):
    with open(caminho, encoding="utf-8") as f:
        linhas = f.read().split("\n")
    unidade = None
    bloco = None  # (kind, object, local)
    for n, bruta in enumerate(linhas, 1):
        local = Local(caminho, n)
        linha = _limpar(bruta)
        if not linha:
            continue
        if bloco is not None:
            genero, obj, inicio = bloco
            if linha == "end":
                if genero == "enum" and not obj.valores:
                    raise inicio.erro(f"enum {obj.nome} has no values")
                bloco = None
                continue
            if genero == "enum":
                if not re.fullmatch(IDENT, linha):
                    raise local.erro(f"bad enumeration value '{linha}' in enum {obj.nome}")
                if linha in obj.valores:
                    raise local.erro(f"duplicate value '{linha}' in enum {obj.nome}")
                obj.valores.append(linha)
            elif genero == "struct" and re.match(r"write\s+order\b", linha):
                nomes = [n for n in re.split(r"[\s,]+", linha[len("write"):].strip()[len("order"):]) if n]
                if not nomes or not all(re.fullmatch(IDENT, n) for n in nomes):
                    raise local.erro(f"expected 'write order <Field>, <Field>, ...' in struct {obj.nome}")
                obj.ordem_escrita.extend(nomes)
                obj.local_ordem = obj.local_ordem or local
            elif genero == "struct":
                m = re.fullmatch(rf"({IDENT})\s*:\s*({IDENT}(?:\.{IDENT})?)", linha)
                if not m:
                    raise local.erro(f"bad field line '{linha}' in struct {obj.nome} "
                                     "(expected 'Name : Type', or a missing 'end')")
                nome = m.group(1)
                for c in obj.campos:
                    if c.nome.lower() == nome.lower():
                        raise local.erro(f"duplicate field '{nome}' in struct {obj.nome} "
                                         f"(first at line {c.local.linha})")
                if nome in RESERVADOS:
                    raise local.erro(f"field name '{nome}' is reserved for the generated members")
                if nome == obj.nome:
                    raise local.erro(f"field '{nome}' has the name of its struct")
                obj.campos.append(Campo(nome, m.group(2), local))
            else:
                if re.match(r"(unit|struct|enum|array|service|eventsink|import|option|exception)\b", linha):
                    raise inicio.erro(f"{genero} {obj.nome} has no 'end'")
                obj.linhas.append((linha, local))
            continue

        palavras = linha.split()
        chave = palavras[0]
        if chave == "unit":
            m = re.fullmatch(rf"unit\s+({IDENT})", linha)
            if not m:
                raise local.erro("expected 'unit <Name>'")
            unidade = unidades.get(m.group(1))
            if unidade is None:
                unidade = unidades[m.group(1)] = Unidade(m.group(1))
            if not referencia:
                unidade.referencia = False
            unidade.arquivos.append(caminho)
            continue
        if chave == "end":
            raise local.erro("'end' without an open block")
        if unidade is None:
            raise local.erro(f"'{chave}' before the 'unit' line")
        if chave == "option":
            m = re.fullmatch(rf"option\s+({IDENT})\s*=\s*(.*)", linha)
            if not m or not m.group(2).strip():
                raise local.erro("expected 'option <name> = <value>'")
            unidade.opcoes.append((m.group(1), m.group(2).strip(), local))
        elif chave == "import":
            m = re.fullmatch(rf"import\s+({IDENT})", linha)
            if not m:
                raise local.erro("expected 'import <Unit>'")
            if m.group(1) not in [i for i, _ in unidade.imports]:
                unidade.imports.append((m.group(1), local))
        elif chave == "enum":
            m = re.fullmatch(rf"enum\s+({IDENT})", linha)
            if not m:
                raise local.erro("expected 'enum <Name>'")
            obj = Enum(m.group(1), local)
            _declarar(unidade, obj)
            bloco = ("enum", obj, local)
        elif chave == "struct":
            m = re.fullmatch(rf"struct\s+({IDENT})(?:\s*:\s*({IDENT}(?:\.{IDENT})?))?", linha)
            if not m:
                raise local.erro("expected 'struct <Name>' or 'struct <Name> : <Ancestor>'")
            obj = Struct(m.group(1), m.group(2), local)
            _declarar(unidade, obj)
            bloco = ("struct", obj, local)
        elif chave == "array":
            m = re.fullmatch(rf"array\s+({IDENT})\s+of\s+({IDENT}(?:\.{IDENT})?)", linha)
            if not m:
                raise local.erro("expected 'array <Name> of <Type>'")
            _declarar(unidade, Array(m.group(1), m.group(2), local))
        elif chave == "exception":
            m = re.fullmatch(rf"exception\s+({IDENT})", linha)
            if not m:
                raise local.erro("expected 'exception <Name>'")
            unidade.excecoes.append((m.group(1), local))
        elif chave in ("service", "eventsink"):
            if chave == "service":
                m = re.fullmatch(rf"service\s+({IDENT})(?:\s*:\s*({IDENT}))?", linha)
            else:
                m = re.fullmatch(rf"eventsink\s+({IDENT})", linha)
            if not m:
                raise local.erro(f"expected '{chave} <Name>'" + (" or 'service <Name> : <Ancestor>'" if chave == "service" else ""))
            obj = Bloco(chave, m.group(1), local, m.group(2) if chave == "service" else None)
            for b in unidade.blocos:
                if b.nome == obj.nome:
                    raise local.erro(f"{chave} {obj.nome} already declared at {b.local.arquivo}:{b.local.linha}")
            unidade.blocos.append(obj)
            bloco = (chave, obj, local)
        else:
            raise local.erro(f"unknown keyword '{chave}'")
    if bloco is not None:
        genero, obj, inicio = bloco
        raise inicio.erro(f"{genero} {obj.nome} has no 'end'")


def _declarar(unidade, obj):
    if obj.nome.lower() in EMBUTIDOS:
        raise obj.local.erro(f"'{obj.nome}' is a built-in type name")
    antes = unidade.tipos.get(obj.nome)
    if antes is not None:
        raise obj.local.erro(f"type '{obj.nome}' already declared at {antes.local.arquivo}:{antes.local.linha}")
    unidade.tipos[obj.nome] = obj
    unidade.ordem.append(obj)


def _resolver(texto, unidade, unidades, local):
    kind = EMBUTIDOS.get(texto.lower()) if "." not in texto else None
    if kind:
        return Tipo(kind)
    if "." in texto:
        nome_u, nome_t = texto.split(".", 1)
        u = unidades.get(nome_u)
        if u is None:
            raise local.erro(f"unknown unit '{nome_u}' in type '{texto}'")
        if u is not unidade and nome_u not in [i for i, _ in unidade.imports]:
            raise local.erro(f"type '{texto}' needs 'import {nome_u}'")
        decl = u.tipos.get(nome_t)
        if decl is None:
            raise local.erro(f"unknown type '{texto}'")
        return _tipo_decl(decl, u)
    decl = unidade.tipos.get(texto)
    if decl is not None:
        return _tipo_decl(decl, unidade)
    achados = [(unidades[i], unidades[i].tipos[texto]) for i, _ in unidade.imports
               if i in unidades and texto in unidades[i].tipos]
    if len(achados) > 1:
        nomes = ", ".join(u.nome for u, _ in achados)
        raise local.erro(f"type '{texto}' is ambiguous (declared in {nomes}); qualify it as <Unit>.{texto}")
    if achados:
        return _tipo_decl(achados[0][1], achados[0][0])
    raise local.erro(f"unknown type '{texto}'")


def _verificar_ordem(decl):
    local = decl.local_ordem
    if decl.pai_texto:
        raise local.erro(f"a write order needs a struct without ancestor ({decl.nome} derives from {decl.pai_texto})")
    proprios = [c.nome for c in decl.campos]
    for n in decl.ordem_escrita:
        if n not in proprios:
            raise local.erro(f"unknown field '{n}' in the write order of {decl.nome}")
    if sorted(decl.ordem_escrita) != sorted(proprios):
        faltam = [n for n in proprios if n not in decl.ordem_escrita]
        if faltam:
            raise local.erro(f"the write order of {decl.nome} leaves out {', '.join(faltam)}")
        raise local.erro(f"the write order of {decl.nome} names a field twice")


def _tipo_decl(decl, unidade):
    if isinstance(decl, Enum):
        return Tipo("Enum", decl, unidade)
    if isinstance(decl, Struct):
        return Tipo("Struct", decl, unidade)
    return Tipo("Array", decl, unidade)


def ler_descricoes(arquivos, referencias=()):
    unidades = {}
    for caminho in referencias:
        _ler_arquivo(caminho, unidades, True)
    for caminho in arquivos:
        _ler_arquivo(caminho, unidades, False)
    for u in unidades.values():
        for nome, local in u.imports:
            if nome not in unidades:
                raise local.erro(f"unknown unit '{nome}' in import")
            if nome == u.nome:
                raise local.erro("a unit cannot import itself")
        for decl in u.ordem:
            if isinstance(decl, Struct):
                if decl.pai_texto:
                    t = _resolver(decl.pai_texto, u, unidades, decl.local)
                    if t.kind != "Struct":
                        raise decl.local.erro(f"ancestor '{decl.pai_texto}' of {decl.nome} is not a struct")
                    decl.pai = t
                for c in decl.campos:
                    c.tipo = _resolver(c.tipo_texto, u, unidades, c.local)
                if decl.ordem_escrita:
                    _verificar_ordem(decl)
            elif isinstance(decl, Array):
                t = _resolver(decl.elem_texto, u, unidades, decl.local)
                if t.kind not in ELEMENTOS_SIMPLES and t.kind not in ("Struct", "Enum"):
                    raise decl.local.erro(f"'{decl.elem_texto}' cannot be an array element "
                                          "(a struct, an enum or a simple kind other than bytes)")
                decl.elem = t
    for u in unidades.values():
        for b in u.blocos:
            _ler_bloco(b, u, unidades)
    # Ancestor cycles.
    for u in unidades.values():
        for decl in u.ordem:
            if isinstance(decl, Struct):
                vistos, s = set(), decl
                while s is not None:
                    if id(s) in vistos:
                        raise decl.local.erro(f"struct {decl.nome} is its own ancestor")
                    vistos.add(id(s))
                    s = s.pai.decl if s.pai else None
    # Import cycles (the headers include each other).
    def visitar(u, pilha):
        if u.nome in pilha:
            raise u.imports[0][1].erro("import cycle: " + " -> ".join(pilha + [u.nome]))
        for nome, _ in u.imports:
            visitar(unidades[nome], pilha + [u.nome])
    for u in unidades.values():
        visitar(u, [])
    return unidades


GUID = r"\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}"
# C++ members of the generated proxies and invokers that an operation may not take as its name.
RESERVADOS_OPERACAO = {"Registrar", "Invocar", "Operacoes", "Canal"}


def _tipo_parametro(texto, u, unidades, local):
    if "." not in texto and texto.lower() == "binary":
        return Tipo("Binary")
    return _resolver(texto, u, unidades, local)


def _ler_bloco(b, u, unidades):
    """Operations of a service or events of a sink, from the block's lines:
        guid {...}
        sessionless                                     (services: no operation needs a session)
        procedure Name([in|out|inout] P: Type; ...)     (eventsinks: procedures with In only)
        function Name(...): Type [opens session]"""
    for linha, local in b.linhas:
        m = re.fullmatch(rf"guid\s+({GUID})", linha)
        if m:
            if b.guid:
                raise local.erro(f"{b.genero} {b.nome} has two guids")
            b.guid = m.group(1).upper()
            continue
        if linha == "sessionless" and b.genero == "service":
            b.sem_sessao = True
            continue
        m = re.fullmatch(rf"(procedure|function)\s+({IDENT})\s*\((.*)\)\s*(?::\s*({IDENT}(?:\.{IDENT})?))?\s*(\[opens session\])?", linha)
        if not m:
            raise local.erro(f"bad line '{linha}' in {b.genero} {b.nome} "
                             "(expected 'procedure Name(...)', 'function Name(...): Type' or 'guid {...}')")
        genero, nome, texto_pars, res, abre = m.groups()
        if (genero == "function") != (res is not None):
            raise local.erro("a function needs ': <Type>' and a procedure has none")
        if b.genero == "eventsink" and (res or abre):
            raise local.erro("events are procedures")
        if abre and b.sem_sessao:
            raise local.erro("a session-less service opens no session")
        if nome in RESERVADOS_OPERACAO or nome in PALAVRAS_CPP:
            raise local.erro(f"operation name '{nome}' is reserved")
        if any(o.nome == nome for o in b.operacoes):
            raise local.erro(f"duplicate operation '{nome}' in {b.genero} {b.nome}")
        pars = []
        if texto_pars.strip():
            for item in texto_pars.split(";"):
                pm = re.fullmatch(rf"\s*(?:(in|out|inout)\s+)?({IDENT})\s*:\s*({IDENT}(?:\.{IDENT})?)\s*", item)
                if not pm:
                    raise local.erro(f"bad parameter '{item.strip()}' of {nome}")
                direcao = pm.group(1) or "in"
                if b.genero == "eventsink" and direcao != "in":
                    raise local.erro("event parameters are In")
                if pm.group(2) == "Result" or pm.group(2) in PALAVRAS_CPP:
                    raise local.erro(f"parameter name '{pm.group(2)}' is reserved")
                if any(p.nome.lower() == pm.group(2).lower() for p in pars):
                    raise local.erro(f"duplicate parameter '{pm.group(2)}' of {nome}")
                p = Parametro(direcao, pm.group(2), pm.group(3), local)
                p.tipo = _tipo_parametro(p.tipo_texto, u, unidades, local)
                pars.append(p)
        op = Operacao(nome, pars, res, bool(abre), local)
        if res:
            op.resultado = _tipo_parametro(res, u, unidades, local)
        b.operacoes.append(op)
    if not b.guid:
        raise b.local.erro(f"{b.genero} {b.nome} has no 'guid {{...}}' line")
