<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Form1</name>
    <message>
        <source>产品选择</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>TRIV-358 嵌入式CAN转串口UART模块</source>
        <translation>TRIV-358 CAN-to-UART module</translation>
    </message>
    <message>
        <source>MCP2515 芯片</source>
        <translation>MCP2515 chip</translation>
    </message>
    <message>
        <source>参数设置</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>波特率值</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>控制器晶振频率</source>
        <translation>Oscillator</translation>
    </message>
    <message>
        <source>同步跳转宽度 SJW </source>
        <translation>Sync jump width SJW</translation>
    </message>
    <message>
        <source>采样次数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>误差范围</source>
        <translation>Tolerance</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>计算</source>
        <translation>Calculate</translation>
    </message>
    <message>
        <source>MCP2515 CAN 位时序计算</source>
        <translation>MCP2515 CAN bit timing</translation>
    </message>
    <message>
        <source>未选中则按照误差为0计算</source>
        <translation>Unchecked: only rates with an error of 0</translation>
    </message>
    <message>
        <source>计算结果</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>双击进入 </source>
        <translation>Double-click to open </translation>
    </message>
    <message>
        <source>Kbps</source>
        <translation>kbps</translation>
    </message>
    <message>
        <source>总线</source>
        <translation>Bus</translation>
    </message>
    <message>
        <source>长度 (m)</source>
        <translation>Length (m)</translation>
    </message>
    <message>
        <source>环路延迟 (ns)</source>
        <translation>Loop delay (ns)</translation>
    </message>
    <message>
        <source>采样点 (%)</source>
        <translation>Sample point (%)</translation>
    </message>
</context>
<context>
    <name>ResultsGrid</name>
    <message>
        <source>导出 CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>复制为 C 代码</source>
        <translation>Copy as C code</translation>
    </message>
    <message>
        <source>复制为字节</source>
        <translation>Copy as bytes</translation>
    </message>
    <message>
        <source>复制为 Linux 命令</source>
        <translation>Copy as Linux command</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>Could not write %1: %2</translation>
    </message>
</context>
</TS>
