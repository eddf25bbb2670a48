#!/usr/bin/env python3
"""The house-rules check (scripts/regras.sh) on small trees of one file each: what breaks a rule
fails the check and names the file, what keeps to it passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

RAIZ = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
REGRAS = os.path.join(RAIZ, "scripts", "regras.sh")

# (file, text, message expected among the breaks or None when the check must pass)
CASOS = [
    ("cliente/cadastros/uTela.cpp", '#include "cliente/alarmes/uAlarme.h"\n', "cliente/cadastros is a peer of cliente/alarmes"),
    ("cliente/base/uForm.cpp", '#include "cliente/nucleo/uDM.h"\n', "cliente/base lies below cliente/nucleo"),
    ("cliente/cadastros/uTela.cpp", '#include "cliente/base/uForm.h"\n#include "cliente/cadastros/uOutra.h"\n', None),
    ("cliente/programa/uPrograma.cpp", '#include "cliente/alarmes/uAlarme.h"\n#include "cliente/principal/uMenu.h"\n', None),
    ("cliente/novapasta/uX.cpp", '#include "cliente/base/uForm.h"\n', "not in the client's layer table"),
    ("plataforma/base/x.cpp", '#include "componentes/Utils/y.h"\n', "plataforma lies below componentes"),
    ("servidores/avl/x.cpp", '#include "cliente/base/uForm.h"\n', "servidores is a peer of cliente"),
    ("servidores/avl/x.cpp", 'void f() { throw std::runtime_error("x"); }\n', "a throw of a std:: class"),
    ("tests/avl/x_test.cpp", 'void f() { throw std::runtime_error("x"); }\n', None),
    ("servidores/avl/x.cpp", '// never throw std::runtime_error here\nconst char* t = "throw std::x";\n', None),
    ("servidores/avl/x.cpp", "struct Foo { Foo(int) {} };\nFoo* f() { return new Foo(1); }\n", "raw new"),
    ("servidores/avl/x.cpp", "void f(Foo* p) { delete p; }\n", "raw delete"),
    ("servidores/avl/x.cpp", 'void f(QWidget* w) { auto* l = new QLabel("x", w); }\n', None),
    ("servidores/avl/x.cpp", "void T::f() { auto* m = new TModelo(*dados_, this); }\n", None),
    ("servidores/avl/x.cpp", "std::unique_ptr<Foo> f() { return std::unique_ptr<Foo>(new Foo); }\n", None),
    ("servidores/avl/x.cpp", 'struct X { X(const X&) = delete; };\nconst char* t = "a new row, deleted";\n', None),
]


class Regras(unittest.TestCase):
    def arvore(self, arquivo, texto):
        pasta = tempfile.mkdtemp(prefix="regras-")
        self.addCleanup(shutil.rmtree, pasta)
        shutil.copy(os.path.join(RAIZ, ".clang-format"), pasta)
        caminho = os.path.join(pasta, arquivo)
        os.makedirs(os.path.dirname(caminho), exist_ok=True)
        with open(caminho, "w", encoding="utf-8") as f:
            f.write(texto)
        # Every header the file includes exists, so that the check resolves the include.
        for linha in texto.splitlines():
            if linha.startswith('#include "'):
                alvo = os.path.join(pasta, linha.split('"')[1])
                os.makedirs(os.path.dirname(alvo), exist_ok=True)
                open(alvo, "w").close()
        subprocess.run(["git", "init", "-q", pasta], check=True)
        subprocess.run(["git", "-C", pasta, "add", "-A"], check=True)
        return pasta

    def regras(self, pasta, *opcoes):
        return subprocess.run([REGRAS, "--raiz", pasta, "--sem-matriz", *opcoes], capture_output=True, text=True)

    def test_casos(self):
        for arquivo, texto, esperado in CASOS:
            with self.subTest(arquivo=arquivo, texto=texto):
                r = self.regras(self.arvore(arquivo, texto), "--sem-formato")
                if esperado is None:
                    self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                else:
                    self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                    self.assertIn(esperado, r.stdout)
                    self.assertIn(arquivo, r.stdout)

    def test_formato_so_quando_pedido(self):
        pasta = self.arvore("servidores/avl/x.cpp", "int   f( ){return 1;}\n")
        r = self.regras(pasta)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("servidores/avl/x.cpp: differs from .clang-format", r.stdout)
        self.assertEqual(self.regras(pasta, "--sem-formato").returncode, 0)


if __name__ == "__main__":
    sys.exit(unittest.main())
