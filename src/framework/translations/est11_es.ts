<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>Messages</name>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>&amp;Yes</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
