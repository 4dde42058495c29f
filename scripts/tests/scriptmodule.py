"""Loads one of the scripts under scripts/ (files without a .py suffix) as a
module, so that the tests beside this file can call its functions."""

import importlib.machinery
import importlib.util
import os

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def script_path(name):
    return os.path.join(SCRIPTS, name)


def load_script(name):
    loader = importlib.machinery.SourceFileLoader(name, script_path(name))
    spec = importlib.util.spec_from_loader(name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module
