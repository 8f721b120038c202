<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>Messages</name>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <location filename="../Messages.cpp"/>
        <source>&amp;Yes</source>
        <translation>&amp;Yes</translation>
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
