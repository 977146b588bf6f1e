#!/bin/bash
# Writes the sample receipt tables as 1C:Enterprise writes them: dBase III, texts in the DOS
# code page (866). Needs shapelib's dbfcreate and dbfadd (Debian package shapelib) and iconv.
set -euo pipefail
cd "$(dirname "$0")"
dos() { printf '%s' "$1" | iconv -f UTF-8 -t CP866; }

rm -f Check.dbf CheckZG.dbf CheckKN.dbf
dbfcreate Check.dbf -s NAME 60 -n PRICE 12 2 -n KOLVO 10 3 -n OTDEL 2 0
dbfadd Check.dbf "$(dos 'Молоко 3,2% 1 л')" 45.90 1 2
dbfadd Check.dbf "$(dos 'Хлеб бородинский')" 19.99 2 1
dbfadd Check.dbf "$(dos 'Сыр Российский весовой')" 450.00 0.355 3

dbfcreate CheckZG.dbf -s NAME 60
dbfadd CheckZG.dbf "$(dos 'ООО "Ромашка"')"
dbfadd CheckZG.dbf "$(dos 'Добро пожаловать!')"

dbfcreate CheckKN.dbf -s NAME 60
dbfadd CheckKN.dbf "$(dos 'Спасибо за покупку!')"
