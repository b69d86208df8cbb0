<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="ru_RU">
<context>
    <name>Needle</name>
    <message numerus="yes">
        <source>стрелка: %1 делений от нуля</source>
        <translation>
            <numerusform>стрелка: %1 деление от нуля</numerusform>
            <numerusform>стрелка: %1 деления от нуля</numerusform>
            <numerusform>стрелка: %1 делений от нуля</numerusform>
        </translation>
    </message>
</context>
</TS>
