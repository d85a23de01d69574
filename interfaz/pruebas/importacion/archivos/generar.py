#!/usr/bin/python3
# Genera una sola vez los archivos con que se prueba la importación, con
# escritores ajenos al nuestro: openpyxl (python3-openpyxl de Debian) y la
# hoja de cálculo sin pantalla (libreoffice-calc-nogui). Lo que openpyxl no
# sabe escribir (cadenas compartidas con formato y guía fonética, hojas
# en otro orden, descriptores de datos, bombas) se arma tocando el ZIP que
# él dejó. Los archivos quedan guardados junto a este guion; solo hace falta
# correrlo otra vez para cambiarlos:
#   /usr/bin/python3 generar.py
import datetime
import io
import os
import shutil
import subprocess
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

AQUI = os.path.dirname(os.path.abspath(__file__))


def ruta(nombre):
    return os.path.join(AQUI, nombre)


def partes(archivo):
    with zipfile.ZipFile(archivo) as z:
        return [(i.filename, z.read(i.filename)) for i in z.infolist()]


def escribir_zip(destino, lista, descriptores=False):
    """Vuelve a empaquetar; con descriptores, cada parte lleva el suyo al final."""
    if not descriptores:
        with zipfile.ZipFile(destino, 'w', zipfile.ZIP_DEFLATED) as z:
            for nombre, datos in lista:
                z.writestr(nombre, datos)
        return

    class SinBusqueda(io.RawIOBase):
        # Sin seek, zipfile escribe el tamaño y el CRC después de los datos.
        def __init__(self):
            self.b = bytearray()

        def writable(self):
            return True

        def write(self, datos):
            self.b += datos
            return len(datos)

    salida = SinBusqueda()
    with zipfile.ZipFile(salida, 'w', zipfile.ZIP_DEFLATED) as z:
        for nombre, datos in lista:
            with z.open(nombre, 'w') as f:
                f.write(datos)
    with open(destino, 'wb') as f:
        f.write(bytes(salida.b))


def cambiar(lista, nombre, fn):
    return [(n, fn(d) if n == nombre else d) for n, d in lista]


def tipos():
    """Cadenas, números, fechas (integrada y propia), sí/no, errores, fórmula sin valor y renglones con huecos."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Productos'
    ws.append(['Nombre', 'Precio', 'Código', 'Existencia', 'Alta', 'Activo', 'Nota'])
    ws.append(['Arroz 1 kg', 32.5, '7501000000017', 10, datetime.date(2024, 2, 29), True, '#N/A'])
    ws.append(['  Azúcar  ', 28, 7501000000024, 2.125, datetime.date(1900, 1, 1), False, '=A1&"x"'])
    ws['E3'].number_format = 'dd/mm/yyyy'
    # Renglones 4 y 5 vacíos; el 6 solo trae la primera y la cuarta columna.
    ws['A6'] = 'Sal'
    ws['D6'] = 3
    ws['B6'] = None
    ws['E7'] = datetime.datetime(2031, 12, 31, 18, 30)
    ws['E7'].number_format = '[$-80A]d" de "mmmm" de "yyyy;@'
    ws['A7'] = 'Con hora'
    ws['B7'] = 0.1 + 0.2
    wb.save(ruta('openpyxl-tipos.xlsx'))

    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.append(['Nombre', 'Caduca'])
    ws.append(['Leche', datetime.date(2027, 3, 15)])
    ws.append(['Primer día', datetime.date(1904, 1, 1)])
    wb.save(ruta('openpyxl-1904.xlsx'))


def hojas_en_otro_orden():
    """La primera hoja del libro es sheet2.xml: el orden de los archivos no manda."""
    wb = openpyxl.Workbook()
    notas = wb.active
    notas.title = 'Notas'
    notas.append(['Esta hoja no es la lista'])
    lista = wb.create_sheet('Lista')
    lista.append(['Nombre', 'Precio'])
    lista.append(['Jabón', '15'])
    tmp = ruta('hojas.tmp.xlsx')
    wb.save(tmp)
    contenido = partes(tmp)
    os.remove(tmp)

    def reordenar(xml):
        texto = xml.decode()
        inicio = texto.index('<sheet ')
        fin = texto.index('</sheets>')
        hojas = texto[inicio:fin].split('/>')[:-1]
        hojas = [h + '/>' for h in hojas]
        return (texto[:inicio] + hojas[1] + hojas[0] + texto[fin:]).encode()

    escribir_zip(ruta('openpyxl-hojas.xlsx'), cambiar(contenido, 'xl/workbook.xml', reordenar))


def cadenas_en_linea_y_ricas():
    """Cadenas compartidas con tramos de formato y guía fonética, y en línea con tramos.

    openpyxl escribe todo texto en línea y sin tramos: la tabla de cadenas
    compartidas se agrega a mano."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(['Nombre', 'Precio'])
    ws.append(['marcador-rico', 10])
    ws.append(['marcador-linea', 20])
    tmp = ruta('ricas.tmp.xlsx')
    wb.save(tmp)
    contenido = partes(tmp)
    os.remove(tmp)

    cadenas = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
               '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
               '<si><t>Nombre</t></si>'
               '<si><r><rPr><b/></rPr><t xml:space="preserve">Galletas </t></r><r><t>de &amp; avena</t></r>'
               '<rPh sb="0" eb="1"><t>ガレタ</t></rPh><phoneticPr fontId="1"/></si></sst>')

    def hoja(xml):
        texto = xml.decode()

        def celda(ref):
            inicio = texto.index(f'<c r="{ref}"')
            return texto[inicio:texto.index('</c>', inicio) + 4]

        texto = texto.replace(celda('A1'), '<c r="A1" t="s"><v>0</v></c>')
        texto = texto.replace(celda('A2'), '<c r="A2" t="s"><v>1</v></c>')
        texto = texto.replace(celda('A3'), '<c r="A3" t="inlineStr"><is><r><t xml:space="preserve">Chicle </t></r>'
                              '<r><rPr><i/></rPr><t>menta_x000D_</t></r></is></c>')
        return texto.encode()

    def relaciones(xml):
        return xml.decode().replace('</Relationships>', '<Relationship Id="rIdCadenas" Type="http://schemas.openxmlformats.org/'
                                    'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
                                    '</Relationships>').encode()

    def tipos_contenido(xml):
        return xml.decode().replace('</Types>', '<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                    'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode()

    contenido = cambiar(contenido, 'xl/worksheets/sheet1.xml', hoja)
    contenido = cambiar(contenido, 'xl/_rels/workbook.xml.rels', relaciones)
    contenido = cambiar(contenido, '[Content_Types].xml', tipos_contenido)
    contenido.append(('xl/sharedStrings.xml', cadenas.encode()))
    escribir_zip(ruta('openpyxl-ricas.xlsx'), contenido)


def descriptor():
    """El mismo libro de tipos empaquetado con descriptores de datos."""
    escribir_zip(ruta('descriptor.xlsx'), partes(ruta('openpyxl-1904.xlsx')), descriptores=True)


def bombas():
    """Poco en disco y cientos de MiB al inflar: una parte sola, y entre varias."""
    base = partes(ruta('openpyxl-1904.xlsx'))

    def relleno(xml, mib):
        texto = xml.decode()
        return texto.replace('<sheetData>', '<sheetData>' + ' ' * (mib * 1024 * 1024)).encode()

    escribir_zip(ruta('bomba.xlsx'), cambiar(base, 'xl/worksheets/sheet1.xml', lambda x: relleno(x, 200)))

    # Cada parte queda bajo su tope, pero juntas pasan del total.
    def estilos(xml):
        texto = xml.decode()
        i = texto.index('>', texto.index('<styleSheet')) + 1
        return (texto[:i] + ' ' * (70 * 1024 * 1024) + texto[i:]).encode()

    dos = cambiar(base, 'xl/worksheets/sheet1.xml', lambda x: relleno(x, 70))
    escribir_zip(ruta('bomba-total.xlsx'), cambiar(dos, 'xl/styles.xml', estilos))


def entidades():
    """Un libro con DTD y entidades que se multiplican: se rechaza sin expandirlas."""
    base = partes(ruta('openpyxl-1904.xlsx'))
    dtd = ('<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
           '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>')

    def hoja(xml):
        texto = xml.decode()
        texto = texto[texto.index('?>') + 2:] if texto.startswith('<?xml') else texto
        return (dtd.replace('sst', 'worksheet') + texto.replace('Leche', '&c;')).encode()

    escribir_zip(ruta('entidades.xlsx'), cambiar(base, 'xl/worksheets/sheet1.xml', hoja))


def libreoffice():
    """Desde libreoffice.fods: fechas 1904, sí/no, fórmulas con su valor y un error; y su texto Unicode."""
    with tempfile.TemporaryDirectory() as tmp:
        perfil = f'-env:UserInstallation=file://{tmp}/perfil'
        for filtro in ['xlsx', 'txt:Text - txt - csv (StarCalc):9,34,65535']:
            subprocess.run(['soffice', '--headless', '--norestore', perfil, '--convert-to', filtro, '--outdir', tmp,
                            ruta('libreoffice.fods')], check=True, capture_output=True, timeout=180)
        shutil.copy(os.path.join(tmp, 'libreoffice.xlsx'), ruta('libreoffice.xlsx'))
        shutil.copy(os.path.join(tmp, 'libreoffice.txt'), ruta('unicode.txt'))


if __name__ == '__main__':
    tipos()
    hojas_en_otro_orden()
    cadenas_en_linea_y_ricas()
    descriptor()
    bombas()
    entidades()
    libreoffice()
